// codec.test.mjs -- run with `node --test` inside a project that installed the
// package: the codec entry point as a unit test uses it. cases.json holds the
// texts and what the native `tovik` command made of them.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { Key, loadCodec, open, openCompressed, seal, sealCompressed } from 'tovik/codec';

const { texts, sealedTexts } = JSON.parse(readFileSync(new URL('./cases.json', import.meta.url), 'utf8'));
const bytesOf = (base64) => new Uint8Array(Buffer.from(base64, 'base64'));
const utf8 = (value) => (typeof value === 'string' ? new TextEncoder().encode(value) : value);

describe('tovik/codec against the native command', () => {
  for (const c of texts) {
    it(c.name, async () => {
      const input = c.text ?? bytesOf(c.bytes);
      assert.equal(await seal(input), c.sealed);
      assert.equal(await seal(utf8(input)), c.sealed, 'the same text as bytes');
      // Opening gives the text back, as a string when it was one.
      assert.deepEqual(await open(c.sealed), input);
      assert.deepEqual(await open(new TextEncoder().encode(c.sealed)), input, 'the sealed text as bytes');
      assert.equal(await sealCompressed(input), c.sealedCompressed);
      if (c.sealedCompressed !== null) assert.deepEqual(await openCompressed(c.sealedCompressed), input);
      const plainAsCompressed = await openCompressed(c.sealed);
      assert.deepEqual(
        plainAsCompressed === null ? null : utf8(plainAsCompressed),
        c.plainAsCompressed === null ? null : bytesOf(c.plainAsCompressed),
      );
    });
  }

  it('opens texts that were never sealed to the bytes the native command gives', async () => {
    for (const c of sealedTexts) {
      const opened = await open(c.sealed);
      assert.deepEqual(utf8(opened), bytesOf(c.opened), c.sealed);
    }
  });
});

it('rejects with a TypeError anything but a string or a Uint8Array', async () => {
  const functions = { seal, open, sealCompressed, openCompressed };
  const values = [42, null, undefined, {}, ['hello'], new ArrayBuffer(4), new Uint16Array(2), Symbol('x')];
  for (const [name, fn] of Object.entries(functions)) {
    for (const value of values) {
      await assert.rejects(fn(value), TypeError, `${name}(${String(value)})`);
    }
  }
});

it('takes bytes as they were when called', async () => {
  const bytes = new TextEncoder().encode('hello');
  const sealing = seal(bytes);
  bytes.fill(0);
  assert.equal(await sealing, texts.find((c) => c.text === 'hello').sealed);
});

it('gives the same results in its synchronous form, and under a key of its own', async () => {
  const codec = await loadCodec();
  const key = new Key(Uint8Array.of(1, 2, 3, 4, 5, 6, 7, 8));
  for (const c of texts) {
    const input = c.text ?? bytesOf(c.bytes);
    assert.equal(codec.seal(input), c.sealed, c.name);
    assert.deepEqual(codec.open(c.sealed), input, c.name);
    assert.equal(codec.sealCompressed(input), c.sealedCompressed, c.name);
    const keyed = codec.seal(input, { key });
    assert.equal(await seal(input, { key }), keyed, c.name);
    assert.deepEqual(codec.open(keyed, { key }), input, c.name);
    if (c.sealed !== '') assert.notEqual(keyed, c.sealed, c.name);
  }
});
