// embed.test.mjs -- pages written for the plug-in, with tovik-embed.js added
// (pages/old/): each embed keeps its element and gains the module's API from
// the moment it exists, whichever way the page makes it, uses it, and loads
// the script. Replies are checked against a <tovik-module> asked the same
// in the same page.

import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../tools/serve.mjs';
import { distDir, fixturesDir, useBrowser } from './harness.mjs';
import { writeTrapModule } from './fixtures/trap-module.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const env = useBrowser();
before(() => writeTrapModule(distDir, path.join(fixturesDir, 'trap_module.wasm')));

// open loads an old page with the requests its workers make watched from the
// start, and waits until the page has all it waits for.
async function open(pagePath, { until = () => window.done } = {}) {
  const page = await env.newPage();
  page.requested = [];
  page.on('request', (r) => page.requested.push(new URL(r.url()).pathname));
  await page.goto(env.base + pagePath);
  await page.waitForFunction(until, null, { timeout: 15000 });
  return page;
}

// repliesTo asks a plain <tovik-module> in page each of messages in turn.
function repliesTo(page, messages) {
  return page.evaluate(async (asks) => {
    const element = document.createElement('tovik-module');
    document.body.append(element);
    const replies = [];
    for (const ask of asks) replies.push(await element.request(ask));
    element.remove();
    return replies;
  }, messages);
}

describe('pages written for the plug-in', () => {
  // Each page's messages, and what it must have seen given their replies.
  const kPages = [
    {
      page: 'a-later.html',
      asks: ['encrypt|later 1', 'encrypt|later 2', 'encrypt|back again'],
      seen: (r) => ({
        embeds: [[1, true, true]],
        load: [true, true],
        message: [r[0], r[1], r[2]],
        removed: ['InvalidStateError'],
        back: [r[2]],
      }),
    },
    {
      page: 'b-hidden-early.html',
      asks: ['encrypt|early 1', 'encrypt|early 2', 'encrypt|early 3'],
      seen: (r) => ({
        parse: [['EMBED', 'function', '', undefined]],
        message: r,
        request: [r[1]],
        ready: [[true, 4]],
      }),
    },
    {
      page: 'b2-onload.html',
      asks: ['encrypt|on DOMContentLoaded', 'encrypt|on load'],
      seen: (r) => ({ message: r }),
    },
    ...['defer', 'async', 'end'].map((kind) => ({
      page: `c-${kind}.html`,
      asks: [`encrypt|${kind}`],
      seen: (r) => ({ load: ['m'], message: r }),
    })),
  ];
  for (const { page: name, asks, seen } of kPages) {
    it(name, async () => {
      const page = await open(`/test/old/${name}`);
      const result = await page.evaluate(() => window.result);
      assert.deepEqual(result, seen(await repliesTo(page, asks)));
      assert.deepEqual(page.pageErrors, []);
    });
  }

  it('f-misc.html: typed with parameters, sized, in shadow roots, from innerHTML, missing, trapping, of another type', async () => {
    const page = await open('/test/old/f-misc.html');
    const { replies, missing, crashing, ...result } = await page.evaluate(() => window.result);
    const ids = ['closed', 'declarative', 'inner', 'params', 'sized', 'widget'];
    const expected = await repliesTo(
      page,
      ids.map((id) => `encrypt|${id}`),
    );
    assert.deepEqual(
      replies.sort(),
      ids.map((id, i) => `${id} ${expected[i]}`),
    );
    assert.deepEqual(result, {
      onload: ['params'],
      // Nothing was added to it, and calling it says why.
      picture: [['TypeError', undefined, 0]],
      sized: [[300, 150]],
      embeds: [['params', 'sized', 'inner', 'missing', 'crashing', 'picture']],
    });
    const [error, readyFailed, requestFailed] = missing.sort();
    assert.equal(error[0], 'error');
    assert.equal(error[1], 4);
    assert.match(error[2], /nowhere\/module\.wasm/);
    assert.deepEqual(readyFailed, ['ready', true]);
    assert.deepEqual(requestFailed, ['request', `the module did not load: ${error[2]}`]);
    assert.equal(crashing.length, 1);
    assert.deepEqual(crashing[0].slice(0, 2), ['Event', -1]);
    assert.match(crashing[0][2], /crashed/);
    // The module is the build the browser runs best, as for <tovik-module>.
    assert.ok(page.requested.includes('/tovik_wasm_simd.wasm'), page.requested.join(' '));
    assert.ok(!page.requested.includes('/tovik_wasm.wasm'), page.requested.join(' '));
    // Nobody fetches what the embeds' src attributes name.
    assert.deepEqual(
      page.requested.filter((p) => p.endsWith('.nmf')),
      [],
    );
    assert.deepEqual(page.pageErrors, []);
  });

  it('an element script that does not load fails the embeds, early calls included', async () => {
    const page = await env.newPage();
    await page.route(/\/tovik\.mjs$/, (route) => route.fulfill({ status: 404, body: 'not here' }));
    await page.goto(`${env.base}/test/old/b-hidden-early.html`);
    await page.waitForFunction(() => window.result['request failed'] && window.result.error);
    const result = await page.evaluate(async () => {
      const m = document.getElementById('m');
      const later = await m.request('encrypt|later').catch((e) => e.message);
      const ready = await m.ready.catch((e) => e.message);
      return { ...window.result, later, ready, lastError: m.lastError };
    });
    assert.match(result.lastError, /^could not load http:\S+\/tovik\.mjs: /);
    assert.deepEqual(result.error, [[4, result.lastError]]);
    assert.deepEqual(result['request failed'], [`the module did not load: ${result.lastError}`]);
    assert.equal(result.later, `the module did not load: ${result.lastError}`);
    assert.equal(result.ready, result.lastError);
    assert.equal(result.message, undefined);
  });
});

// A site built by a bundler serves the package as static files, copied into
// its public folder: /tovik/ here, the page at the top.
describe('the package served from a folder of a built site', () => {
  let server;
  let browser;
  before(async () => {
    server = await startServer({ roots: { '/': path.join(here, 'pages/site'), '/tovik/': distDir } });
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'],
    });
  });
  after(async () => {
    await browser?.close();
    await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  });

  it('loads tovik-embed.js and the module from /tovik/', async () => {
    const page = await (await browser.newContext()).newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.done, null, { timeout: 15000 });
    const result = await page.evaluate(() => window.result);
    assert.deepEqual(result, { load: ['tovik'], message: await repliesTo(page, ['encrypt|hello']) });
    assert.deepEqual(errors, []);
  });
});
