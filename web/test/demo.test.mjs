// demo.test.mjs -- the demo page works when clicked, each panel gets its own
// replies, it fits a phone screen, and a failed load or a crash leaves its
// buttons off and says why, in words a screen reader announces. Leaves
// screenshots in the artifacts folder.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { artifactsDir, distDir, fixturesDir, useBrowser } from './harness.mjs';
import { writeTrapModule } from './fixtures/trap-module.mjs';

const env = useBrowser();
before(() => writeTrapModule(distDir, path.join(fixturesDir, 'trap_module.wasm')));

async function whenReady(page) {
  for (const panel of ['a', 'b']) {
    await page.locator(`[data-panel=${panel}] [data-state]`).filter({ hasText: 'ready' }).waitFor();
  }
}

it('seals and opens a text from the demo page, each panel on its own', async () => {
  const page = await env.newPage('/');
  const a = page.locator('[data-panel=a]');
  const b = page.locator('[data-panel=b]');
  const field = a.locator('input[name=text]');
  await whenReady(page);
  // Each panel is a region named by its heading, its state a status region.
  assert.equal(await page.getByRole('region', { name: 'Module A' }).getByRole('status').textContent(), 'ready');
  assert.equal(await page.getByRole('region', { name: 'Module B' }).getByRole('status').textContent(), 'ready');

  await field.fill('hello from the demo');
  await a.getByRole('button', { name: 'encrypt' }).click();
  const sealedReply = a
    .locator('.log .reply .text')
    .first()
    .filter({ hasText: /^encrypted\|/ });
  await sealedReply.waitFor();
  const sealed = await sealedReply.textContent();
  assert.equal(await field.inputValue(), sealed.slice('encrypted|'.length));
  await a.getByRole('button', { name: 'decrypt' }).click();
  await a.locator('.log .reply .text').first().filter({ hasText: 'decrypted|hello from the demo' }).waitFor();
  // The opened text is back in the field.
  assert.equal(await field.inputValue(), 'hello from the demo');
  await b.getByRole('button', { name: 'getip' }).click();
  await b.locator('.log .reply .text').first().filter({ hasText: 'locip|127.0.0.1' }).waitFor();

  // A text that was never sealed opens to bytes that are not text.
  await field.fill('these words were never sealed by anyone');
  await a.getByRole('button', { name: 'decrypt' }).click();
  await a.locator('.log .reply.failed').first().waitFor();

  assert.deepEqual(await a.locator('.log .reply .text').allTextContents(), [
    'not a sealed text',
    'decrypted|hello from the demo',
    sealed,
  ]);
  assert.equal(await field.inputValue(), 'these words were never sealed by anyone');
  assert.deepEqual(await b.locator('.log .reply .text').allTextContents(), ['locip|127.0.0.1']);
  assert.deepEqual(page.pageErrors, []);

  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: path.join(artifactsDir, 'demo.png'), fullPage: true });
});

it('fits a 375-pixel-wide phone screen and loads nothing that is missing', async () => {
  const page = await env.newPage('/');
  await page.setViewportSize({ width: 375, height: 740 });
  // Loaded again with the console watched from the start: a missing file,
  // the favicon included, shows there as a failed resource.
  const consoleErrors = [];
  page.on('console', (m) => m.type() === 'error' && consoleErrors.push(m.text()));
  await page.reload({ waitUntil: 'networkidle' });
  await whenReady(page);
  // A long log entry must wrap, not widen the page.
  await page.locator('[data-panel=a] input[name=text]').fill('x'.repeat(200));
  await page.locator('[data-panel=a]').getByRole('button', { name: 'encrypt' }).click();
  await page.locator('[data-panel=a] .log .reply').first().waitFor();
  // The arrow stays on the first line of a reply that wraps.
  const lines = await page
    .locator('[data-panel=a] .log .reply')
    .first()
    .evaluate((item) => {
      const [mark, text] = [...item.children].map((e) => e.getBoundingClientRect());
      return { markTop: mark.top, textTop: text.top, textLines: Math.round(text.height / mark.height) };
    });
  assert.ok(lines.textLines > 1, `the reply takes ${lines.textLines} line(s)`);
  assert.ok(Math.abs(lines.markTop - lines.textTop) < 1, JSON.stringify(lines));

  assert.deepEqual(await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]), [375, 375]);
  const png = await page.screenshot({ fullPage: true });
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(path.join(artifactsDir, 'demo-375.png'), png);
  // A full-page screenshot is as wide as the page's content: the width in
  // the PNG header shows nothing sticks out sideways.
  assert.equal(png.readUInt32BE(16), 375);
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(page.pageErrors, []);
});

// The state a panel shows, read as a screen reader hears it, with the
// element's own lastError for the reason.
const statusOf = (page, panel) =>
  page
    .getByRole('region', { name: `Module ${panel}` })
    .getByRole('status')
    .textContent();
const lastErrorOf = (page, id) => page.evaluate((i) => document.getElementById(i).lastError, id);
const enabledButtons = (page, panel) =>
  page.locator(`[data-panel=${panel}] button`).evaluateAll((buttons) => buttons.filter((b) => !b.disabled).length);

describe('a page whose module cannot be had leaves its buttons off and says why', () => {
  const kMissing = [
    {
      name: 'the .wasm is missing',
      url: /\/tovik_wasm[^/]*\.wasm$/,
      status: (lastError) => {
        assert.match(lastError, /404/);
        return `The module did not load: ${lastError}.`;
      },
      pageErrors: [],
    },
    {
      name: "the element's script is missing",
      url: /\/tovik\.mjs$/,
      status: (lastError, text) => {
        assert.equal(lastError, undefined);
        assert.match(text, /^The page could not load the element: .*\/tovik\.mjs\.$/);
        return text;
      },
      // The page rethrows it, for the console.
      pageErrors: [/tovik\.mjs/],
    },
  ];
  for (const { name, url, status, pageErrors } of kMissing) {
    it(name, async () => {
      const page = await env.newPage();
      await page.context().route(url, (route) => route.fulfill({ status: 404, body: 'gone' }));
      await page.goto(`${env.base}/`);
      for (const panel of ['a', 'b']) {
        await page.locator(`[data-panel=${panel}] [data-state].failed`).waitFor();
        const text = await statusOf(page, panel.toUpperCase());
        assert.equal(text, status(await lastErrorOf(page, `module-${panel}`), text));
        assert.equal(await enabledButtons(page, panel), 0);
      }
      // Enter in the field asks nothing either.
      await page.locator('[data-panel=a] input[name=text]').press('Enter');
      assert.equal(await page.locator('[data-panel=a] .log li').count(), 0);
      assert.equal(page.pageErrors.length, pageErrors.length, page.pageErrors.join('\n'));
      pageErrors.forEach((pattern, i) => assert.match(page.pageErrors[i], pattern));
    });
  }
});

it('a crash is told as a sentence, its request gets a "no reply" line, and the other panel goes on', async () => {
  const page = await env.newPage();
  // Panel B's element runs a module that traps on its first message.
  await page.route(/\/(index\.html)?$/, async (route) => {
    const response = await route.fetch();
    const html = (await response.text()).replace(
      '<tovik-module id="module-b">',
      '<tovik-module id="module-b" src="/fixtures/trap_module.wasm">',
    );
    assert.notEqual(html.indexOf('trap_module'), -1, 'the demo page has no element module-b');
    await route.fulfill({ response, body: html });
  });
  await page.goto(`${env.base}/`);
  await whenReady(page);
  const b = page.locator('[data-panel=b]');
  await b.getByRole('button', { name: 'encrypt' }).click();
  await b.locator('[data-state].failed').waitFor();

  const lastError = await lastErrorOf(page, 'module-b');
  assert.match(lastError, /crashed/);
  const reason = lastError.charAt(0).toUpperCase() + lastError.slice(1);
  assert.equal(await statusOf(page, 'B'), `${reason}. Reload the page to start it again.`);
  assert.equal(await enabledButtons(page, 'b'), 0);
  assert.equal(await enabledButtons(page, 'a'), 3);
  await b.locator('.log .reply.failed').waitFor();
  // The log as a screen reader reads it: named, newest first, no arrows.
  const log = await b.getByRole('list', { name: 'Module B log' }).ariaSnapshot();
  assert.equal(
    log,
    ['- list "Module B log":', `  - listitem: "no reply: ${lastError}"`, '  - listitem: encrypt|a second element'].join(
      '\n',
    ),
  );
  await page.locator('[data-panel=a]').getByRole('button', { name: 'getip' }).click();
  await page.locator('[data-panel=a] .log .reply .text').filter({ hasText: 'locip|127.0.0.1' }).waitFor();
  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: path.join(artifactsDir, 'demo-crash.png'), fullPage: true });
  assert.deepEqual(page.pageErrors, []);
});
