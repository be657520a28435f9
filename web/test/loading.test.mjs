// loading.test.mjs -- how a module's load fails: a .wasm of another build.

import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { distDir, fixturesDir, useBrowser } from './harness.mjs';

const env = useBrowser();
const packageDir = path.join(distDir);

// The smallest module there is: the 8 bytes every .wasm begins with.
const kEmptyModule = Uint8Array.of(0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00);

/** @param {number} n */
function leb(n) {
  const bytes = [];
  for (;;) {
    const b = n & 0x7f;
    n >>= 7;
    const done = (n === 0 && !(b & 0x40)) || (n === -1 && b & 0x40);
    bytes.push(done ? b : b | 0x80);
    if (done) return bytes;
  }
}

// skewed returns a copy of wasm whose marker function returns marker + 1
// (the next revision of the same version): a module built from another
// commit, with the same names. Its body is `i32.const marker; end`.
function skewed(wasm, marker) {
  const needle = [0x41, ...leb(marker), 0x0b];
  const at = [];
  for (let i = 0; i + needle.length <= wasm.length; i++) {
    if (needle.every((b, j) => wasm[i + j] === b)) at.push(i);
  }
  assert.equal(at.length, 1, `the marker ${marker} appears ${at.length} times in the module`);
  const replacement = [0x41, ...leb(marker + 1), 0x0b];
  assert.equal(replacement.length, needle.length);
  const copy = Uint8Array.from(wasm);
  copy.set(replacement, at[0]);
  return copy;
}

/** @param {string} loader the text of a loader, which carries the marker it expects */
function expectedMarker(loader) {
  const match = loader.match(/Module\["tovikAbi"\]\s*=\s*(\d+)/);
  assert.ok(match, 'the loader carries no marker');
  return Number(match[1]);
}

before(() => {
  mkdirSync(fixturesDir, { recursive: true });
  writeFileSync(path.join(fixturesDir, 'empty_module.wasm'), kEmptyModule);
  const marker = expectedMarker(readFileSync(path.join(packageDir, 'tovik_wasm.mjs'), 'utf8'));
  const wasm = readFileSync(path.join(packageDir, 'tovik_wasm.wasm'));
  writeFileSync(path.join(fixturesDir, 'skewed_module.wasm'), skewed(wasm, marker));
});

describe('a .wasm of another build', () => {
  it('fails the element load with a reason, and the real module still loads after it', async () => {
    const page = await env.newPage();
    const sources = [
      '/tovik_codec.wasm',
      '/tovik_codec_simd.wasm',
      '/fixtures/empty_module.wasm',
      '/fixtures/skewed_module.wasm',
    ];
    const results = await page.evaluate(async (sources) => {
      const results = [];
      for (const src of sources) {
        const element = make({ src });
        const events = [];
        for (const type of ['load', 'error', 'loadend', 'crash']) {
          element.addEventListener(type, () => events.push(type));
        }
        document.body.append(element);
        const ready = await outcome(element.ready);
        const request = await outcome(element.request('getip'));
        results.push({ src, ready, request, events, lastError: element.lastError });
      }
      const good = make();
      document.body.append(good);
      results.push(await good.request('getip'));
      return results;
    }, sources);
    assert.equal(results.pop(), 'locip|127.0.0.1');
    for (const { src, ready, request, events, lastError } of results) {
      assert.match(lastError, /^http:\S+ was built for another version of tovik: \S/, src);
      assert.ok(lastError.includes(src), `${src}: ${lastError}`);
      assert.deepEqual(events, ['error', 'loadend'], src);
      assert.equal(ready.error, `Error: ${lastError}`, src);
      assert.equal(request.error, `Error: the module did not load: ${lastError}`, src);
    }
    const skewedError = results.at(-1).lastError;
    assert.match(
      skewedError,
      /it is the element module of (\d+\.\d+\.\d+), revision (\d+), not the element module of \1, revision \d+$/,
    );
  });

  it('fails the codec with a reason', async () => {
    const marker = expectedMarker(readFileSync(path.join(packageDir, 'tovik_codec.mjs'), 'utf8'));
    const codecWasm = readFileSync(path.join(packageDir, 'tovik_codec.wasm'));
    const cases = [
      ['the element module', readFileSync(path.join(packageDir, 'tovik_wasm.wasm')), /: \S/],
      ['a module without a marker', kEmptyModule, /: its exports are not this loader's/],
      [
        'the next revision',
        skewed(codecWasm, marker),
        /: it is the codec of (\S+), revision \d+, not the codec of \1, revision \d+$/,
      ],
    ];
    const root = mkdtempSync(path.join(tmpdir(), 'tovik-codec-'));
    try {
      for (const [name, wasm, detail] of cases) {
        const dir = path.join(root, name.replaceAll(' ', '-'));
        cpSync(packageDir, dir, { recursive: true });
        for (const file of ['tovik_codec.wasm', 'tovik_codec_simd.wasm']) writeFileSync(path.join(dir, file), wasm);
        const codec = await import(pathToFileURL(path.join(dir, 'codec.mjs')).href);
        await assert.rejects(codec.seal('hello'), (e) => {
          assert.match(e.message, /^tovik\/codec: file:\S+ was built for another version of tovik/, name);
          assert.match(e.message, detail, name);
          return true;
        });
      }
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });
});
