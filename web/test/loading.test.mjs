// loading.test.mjs -- how a module's load fails: a .wasm of another build,
// a src that is not WebAssembly at all however long, progress at a sane
// rate, and the package imported where there is no DOM.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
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
        const codec = await import(pathToFileURL(path.join(dir, 'codec-node.mjs')).href);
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

describe('a long download', () => {
  /** @type {import('node:http').Server} */
  let server;
  let base = '';
  const sent = { huge: 0, hugeClosed: false };
  const kHugeBytes = 1 << 30;
  const kSlowChunks = 600;
  const kSlowChunkBytes = 8192;
  const kSlowBytes = 8 + kSlowChunks * kSlowChunkBytes;

  before(async () => {
    server = createServer(async (request, response) => {
      const headers = { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/wasm' };
      if (request.url === '/huge.wasm') {
        // An HTML page a gigabyte long, as a server that answers every path
        // with its index page might send, written only as fast as it is read.
        response.writeHead(200, { ...headers, 'Content-Length': kHugeBytes });
        response.on('close', () => (sent.hugeClosed = true));
        const chunk = Buffer.alloc(1 << 16, '<p>not here</p>\n');
        chunk.write('<!doctype html>');
        while (sent.huge < kHugeBytes && !response.destroyed) {
          sent.huge += chunk.length;
          if (!response.write(chunk))
            await new Promise((resolve) => response.once('drain', resolve).once('close', resolve));
        }
        response.end();
      } else if (request.url === '/slow.wasm') {
        // A module's head, then small pieces for about a second.
        response.writeHead(200, { ...headers, 'Content-Length': kSlowBytes });
        response.write(Buffer.from(kEmptyModule));
        for (let n = 0; n < kSlowChunks && !response.destroyed; n++) {
          response.write(Buffer.alloc(kSlowChunkBytes, 0xff));
          await new Promise((resolve) => setTimeout(resolve, 2));
        }
        response.end();
      } else {
        response.writeHead(404, headers).end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${server.address().port}`;
  });
  after(() => new Promise((resolve) => server.close(resolve)));

  it('that is not WebAssembly fails at its first bytes, not after all of them', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async (src) => {
      const element = make({ src });
      const events = [];
      element.addEventListener('progress', (e) => events.push(`progress ${e.loaded}`));
      element.addEventListener('error', () => events.push('error'));
      document.body.append(element);
      await outcome(element.ready);
      return { events, lastError: element.lastError };
    }, `${base}/huge.wasm`);
    assert.equal(
      result.lastError,
      `${base}/huge.wasm is not a usable module: it is not WebAssembly (it does not begin with \\0asm)`,
    );
    assert.equal(result.events.at(-1), 'error');
    // The download was dropped: the server saw it closed long before the
    // end, having written no more than the buffers between them hold.
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.ok(sent.hugeClosed, 'the download was never dropped');
    assert.ok(sent.huge < kHugeBytes / 16, `${sent.huge} bytes were sent`);
  });

  it('reports progress at most once in 50 ms, and its end', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async (src) => {
      const element = make({ src });
      const progress = [];
      let started = 0;
      let ended = 0;
      element.addEventListener('loadstart', () => (started = performance.now()));
      element.addEventListener('progress', (e) => progress.push({ loaded: e.loaded, total: e.total }));
      element.addEventListener('loadend', () => (ended = performance.now()));
      document.body.append(element);
      await outcome(element.ready);
      return { progress, ms: ended - started, lastError: element.lastError };
    }, `${base}/slow.wasm`);
    // Not a module past its head: it fails to compile, once it is all here.
    assert.match(result.lastError, /slow\.wasm is not a usable module: /);
    const { progress, ms } = result;
    assert.ok(ms > 500, `the download took ${ms} ms`);
    assert.ok(progress.length >= 2, `${progress.length} progress events`);
    assert.ok(progress.length <= Math.ceil(ms / 50) + 2, `${progress.length} progress events in ${ms} ms`);
    assert.deepEqual(progress.at(-1), { loaded: kSlowBytes, total: kSlowBytes });
    for (let i = 1; i < progress.length; i++) assert.ok(progress[i].loaded > progress[i - 1].loaded);
  });
});

describe('where there is no DOM', () => {
  it('imports the element without defining it, and the codec works', async () => {
    const script = `
      const element = await import(${JSON.stringify(pathToFileURL(path.join(packageDir, 'tovik.mjs')).href)});
      const codec = await import(${JSON.stringify(pathToFileURL(path.join(packageDir, 'codec-node.mjs')).href)});
      console.log(JSON.stringify({
        element: typeof element.TovikModuleElement,
        customElements: typeof customElements,
        sealed: await codec.seal('hello'),
      }));`;
    const { stdout } = await promisify(execFile)(process.execPath, ['--input-type=module', '-e', script]);
    assert.deepEqual(JSON.parse(stdout), { element: 'function', customElements: 'undefined', sealed: 'VFOppHCOAxU=' });
  });
});
