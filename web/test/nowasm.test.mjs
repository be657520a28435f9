// nowasm.test.mjs -- the package where the engine runs no WebAssembly
// (Chromium without a JIT, as in hardened modes): importing it throws
// nothing, and the element and the codec each say why they cannot load.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { distDir, useBrowser } from './harness.mjs';

const env = useBrowser({ extraArgs: ['--js-flags=--jitless'] });
const kReason = 'WebAssembly is not available in this browser';

describe('without WebAssembly', () => {
  it('fails the element load and the codec with the reason', async () => {
    // newPage fails the test on any error the page reports, and waits for
    // the element to be defined.
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const element = make();
      const events = [];
      for (const type of ['loadstart', 'load', 'error', 'loadend']) {
        element.addEventListener(type, () => events.push(type));
      }
      document.body.append(element);
      const ready = await outcome(element.ready);
      const codec = await import('/codec.mjs');
      return {
        webAssembly: typeof WebAssembly,
        ready,
        events,
        lastError: element.lastError,
        sealed: await outcome(codec.seal('hello')),
      };
    });
    assert.equal(page.pageErrors.length, 0, page.pageErrors.join('\n'));
    assert.deepEqual(result, {
      webAssembly: 'undefined',
      ready: { error: `Error: ${kReason}` },
      events: ['loadstart', 'error', 'loadend'],
      lastError: kReason,
      sealed: { error: `Error: tovik/codec: ${kReason}` },
    });
  });

  it('fails the codec in Node with the reason', async () => {
    const codec = JSON.stringify(pathToFileURL(path.join(distDir, 'codec.mjs')).href);
    const script = `
      const { seal } = await import(${codec});
      console.log(typeof WebAssembly, await seal('hello').catch((e) => e.message));`;
    const { stdout } = await promisify(execFile)(process.execPath, ['--jitless', '--input-type=module', '-e', script]);
    assert.equal(stdout.trim(), `undefined tovik/codec: ${kReason}`);
  });
});
