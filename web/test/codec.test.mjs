// codec.test.mjs -- tovik/codec from Node, straight from the bundle: keys
// chosen at run time, checked against the native `tovik seal --key-file`,
// the synchronous form beside the promise form, what either refuses, and
// the codec's errors when its .wasm cannot be had (from disk in Node, by
// fetch in Chromium).
//
// Environment: TOVIK_NATIVE (default build/bin/tovik), and the harness's.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';
import { distDir, repoRoot, useBrowser } from './harness.mjs';

const native = path.resolve(process.env.TOVIK_NATIVE ?? path.join(repoRoot, 'build/bin/tovik'));
// Node's entry, as the package's "node" condition picks it.
const codecModule = await import(pathToFileURL(path.join(distDir, 'codec-node.mjs')).href);
const { Key, loadCodec } = codecModule;

const bytesOf = (n, seed) => Uint8Array.from({ length: n }, (_, i) => (i * 37 + seed * 101 + 7) & 0xff);
const hex = (bytes) => Buffer.from(bytes).toString('hex');

let scratch;
before(() => {
  scratch = mkdtempSync(path.join(os.tmpdir(), 'tovik-codec-'));
});
after(() => scratch && rmSync(scratch, { recursive: true, force: true }));

// tovik runs the native command under the key in a key file; gives its
// output without the line end, or null when it fails.
function tovik(args, keyBytes, input) {
  const keyFile = path.join(scratch, `${hex(keyBytes)}.key`);
  writeFileSync(keyFile, `${hex(keyBytes)}\n`);
  const run = spawnSync(native, [...args, '--key-file', keyFile], { input });
  if (run.error) throw run.error;
  return run.status === 0 ? run.stdout.toString('latin1').replace(/\n$/, '') : null;
}

describe('keys chosen at run time', () => {
  const keys = [
    ['the shortest key', bytesOf(4, 1)],
    ['an 8-byte key', bytesOf(8, 2)],
    ['the longest key', bytesOf(56, 3)],
  ];
  const texts = [
    ['', 'empty'],
    ['hello', 'one short block'],
    ['héllo wörld ✓ 𝄞 and a full second block', 'beyond ASCII'],
    ['a'.repeat(1000), 'compressible'],
    [Uint8Array.of(0xff, 0xfe, 0x80, 0x00, 0xc3), 'bytes that are not UTF-8'],
  ];

  for (const [keyName, keyBytes] of keys) {
    it(`seal and open as the native command does, under ${keyName}`, async () => {
      const key = new Key(keyBytes);
      const codec = await loadCodec();
      for (const [text, textName] of texts) {
        const sealed = tovik(['seal'], keyBytes, Buffer.from(text));
        const sealedCompressed = tovik(['seal', '--compress'], keyBytes, Buffer.from(text));
        assert.equal(await codecModule.seal(text, { key }), sealed, textName);
        assert.equal(codec.seal(text, { key }), sealed, `${textName}, synchronous`);
        assert.deepEqual(await codecModule.open(sealed, { key }), text, textName);
        assert.deepEqual(codec.open(sealed, { key }), text, `${textName}, synchronous`);
        assert.equal(await codecModule.sealCompressed(text, { key }), sealedCompressed, textName);
        assert.equal(codec.sealCompressed(text, { key }), sealedCompressed, `${textName}, synchronous`);
        if (sealedCompressed !== null) {
          assert.deepEqual(await codecModule.openCompressed(sealedCompressed, { key }), text, textName);
          assert.deepEqual(codec.openCompressed(sealedCompressed, { key }), text, `${textName}, synchronous`);
          // Under the built-in key the stream does not open.
          assert.equal(codec.openCompressed(sealedCompressed), null, textName);
        }
        if (text !== '') assert.notEqual(codec.seal(text), sealed, `${textName}: the built-in key differs`);
      }
    });
  }

  it('copies the key bytes: changing them later changes nothing', async () => {
    const keyBytes = bytesOf(16, 4);
    const expected = tovik(['seal'], keyBytes, 'hello');
    const key = new Key(keyBytes);
    keyBytes.fill(0);
    assert.equal(await codecModule.seal('hello', { key }), expected);
  });

  it('refuses keys of the wrong length or kind, and options that hold no Key', async () => {
    for (const n of [0, 3, 57, 1000]) {
      assert.throws(
        () => new Key(new Uint8Array(n)),
        { name: 'RangeError', message: /^tovik\/codec: .*4 to 56/ },
        `${n}`,
      );
    }
    for (const bad of [
      undefined,
      'secret!!',
      [1, 2, 3, 4],
      new ArrayBuffer(8),
      new Uint16Array(8),
      new Uint8ClampedArray(8),
    ]) {
      assert.throws(() => new Key(bad), { name: 'TypeError', message: /^tovik\/codec: / });
    }
    const codec = await loadCodec();
    // A raw Uint8Array is a likely slip for a Key.
    for (const options of [{ key: bytesOf(8, 5) }, { key: 'secret!!' }, { key: null }, 'key', null]) {
      await assert.rejects(codecModule.seal('x', options), { name: 'TypeError', message: /^tovik\/codec: seal\(\)/ });
      assert.throws(() => codec.open('x', options), { name: 'TypeError', message: /^tovik\/codec: open\(\)/ });
    }
  });

  it('takes a Uint8Array from another realm, as a key and as a text', async () => {
    const keyBytes = bytesOf(8, 6);
    const context = vm.createContext({ key: Array.from(keyBytes), text: Array.from(Buffer.from('hello')) });
    const foreignKey = vm.runInContext('new Uint8Array(key)', context);
    const foreignText = vm.runInContext('new Uint8Array(text)', context);
    assert.ok(!(foreignKey instanceof Uint8Array));
    const key = new Key(foreignKey);
    const expected = tovik(['seal'], keyBytes, 'hello');
    assert.equal(await codecModule.seal(foreignText, { key }), expected);
    assert.equal((await loadCodec()).seal(foreignText, { key }), expected);
    // What only claims to be one is not.
    const fake = { [Symbol.toStringTag]: 'Uint8Array', length: 8, buffer: new ArrayBuffer(8) };
    assert.throws(() => new Key(fake), TypeError);
    await assert.rejects(codecModule.seal(fake), TypeError);
  });
});

describe('what the codec takes', () => {
  it('refuses strings with a lone surrogate, in every function and both forms', async () => {
    const codec = await loadCodec();
    const cases = [
      ['a\uD800b', 1],
      ['\uDC00', 0],
      ['ok 𝄞 then \uD83D', 11],
      ['𝄞'.split('').reverse().join(''), 0],
    ];
    for (const name of ['seal', 'open', 'sealCompressed', 'openCompressed']) {
      for (const [text, at] of cases) {
        const error = {
          name: 'TypeError',
          message: new RegExp(`^tovik/codec: ${name}\\(\\).*lone surrogate at index ${at}\\b`),
        };
        await assert.rejects(codecModule[name](text), error);
        assert.throws(() => codec[name](text), error);
      }
    }
    // A pair is one character and is sealed as such.
    assert.equal(codec.open(codec.seal('𝄞')), '𝄞');
  });

  it('seals a Buffer as it was when called', async () => {
    const expected = (await loadCodec()).seal('hello world');
    const buffer = Buffer.from('hello world');
    const sealing = codecModule.seal(buffer);
    buffer.fill(0);
    assert.equal(await sealing, expected);
  });

  it('gives the same object from every loadCodec', async () => {
    const [a, b] = await Promise.all([loadCodec(), loadCodec()]);
    assert.equal(a, b);
    assert.ok(Object.isFrozen(a));
  });
});

describe('when the .wasm cannot be had', () => {
  it('rejects, naming the file, in Node where it is missing beside the bundle', async () => {
    const copy = path.join(scratch, 'no-wasm');
    cpSync(distDir, copy, { recursive: true, filter: (f) => !/tovik_codec(_simd)?\.wasm$/.test(f) });
    const bare = await import(pathToFileURL(path.join(copy, 'codec-node.mjs')).href);
    const error = { message: /^tovik\/codec: could not load file:.*\/no-wasm\/tovik_codec(_simd)?\.wasm: .*ENOENT/ };
    await assert.rejects(bare.seal('x'), error);
    await assert.rejects(bare.loadCodec(), error);
  });

  const env = useBrowser();
  it('rejects, naming the URL, in a page whose fetch is blocked', async () => {
    const page = await env.newPage();
    await page.route(/tovik_codec(_simd)?\.wasm$/, (route) => route.abort('blockedbyclient'));
    const message = await page.evaluate(async () => {
      const { loadCodec } = await import('/codec.mjs');
      return loadCodec().then(
        () => 'loaded',
        (e) => e.message,
      );
    });
    assert.match(message, /^tovik\/codec: could not load http:\/\/127\.0\.0\.1:\d+\/tovik_codec(_simd)?\.wasm: /);
    await page.context().close();
  });
});
