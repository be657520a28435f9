// link.test.mjs -- the numbers and record shapes the JavaScript side shares
// with the C++ bridges and between the page and the worker: each header's
// constants against their copies in wire.mjs, the byte form wire.mjs writes
// against the tags the header gives, batches written and read back through
// records.mjs, and texts placed in a module's memory by wasm.mjs. Runs in
// Node alone.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { Batch, FromWorker, Kind, ToWorker, readRecord } from '../package/records.mjs';
import { kEncodePieceUnits, kWorstCaseUnits, placeText } from '../package/wasm.mjs';
import { CodecResult, PostResult, ReplyKind, Tag, wireForm } from '../package/wire.mjs';

const repo = new URL('../../', import.meta.url);

// enums reads every enum of a C or C++ header as {name: value} objects, in
// order, with names as JavaScript writes them: the prefix the enum's names
// share and a leading k dropped, the rest in lower camel case
// (TOVIK_WEB_OUT_OF_MEMORY and kOutOfMemory are both outOfMemory).
function enums(header) {
  const text = readFileSync(new URL(header, repo), 'utf8').replace(/\/\/.*$/gm, '');
  return [...text.matchAll(/\benum\b[^{;]*\{([^}]*)\}/g)].map(([, body]) => {
    const entries = [...body.matchAll(/(\w+)\s*=\s*(-?\d+)/g)].map(([, name, value]) => [name, Number(value)]);
    assert.ok(entries.length > 0, `an enum of ${header} has no values`);
    let prefix = entries[0][0];
    for (const [name] of entries) while (!name.startsWith(prefix)) prefix = prefix.slice(0, -1);
    prefix = prefix.slice(0, prefix.lastIndexOf('_') + 1);
    return Object.fromEntries(
      entries.map(([name, value]) => {
        const words = name.slice(prefix.length).replace(/^k(?=[A-Z])/, '');
        const camel = /^[A-Z0-9_]+$/.test(words)
          ? words.toLowerCase().replace(/_(.)/g, (_, c) => c.toUpperCase())
          : words[0].toLowerCase() + words.slice(1);
        return [camel, value];
      }),
    );
  });
}

describe('the numbers shared with the C++ side', () => {
  const [wireTags] = enums('host/value_wire.h');
  const [postResults, replyKinds] = enums('web/bridge/bridge.h');
  const [codecResults] = enums('web/bridge/codec_bridge.h');

  it('are those of the headers', () => {
    const cases = [
      ['host/value_wire.h WireTag', Tag, wireTags],
      ['web/bridge/bridge.h results of tovik_web_post', PostResult, postResults],
      ['web/bridge/bridge.h results of tovik_web_take_reply', ReplyKind, replyKinds],
      ['web/bridge/codec_bridge.h results', CodecResult, codecResults],
    ];
    for (const [what, js, header] of cases) assert.deepEqual({ ...js }, header, what);
  });

  it('give each value the byte form the header describes', () => {
    const t = wireTags;
    const int32 = (n) => [t.int32, ...new Uint8Array(Int32Array.of(n).buffer)];
    const double = (n) => [t.double, ...new Uint8Array(Float64Array.of(n).buffer)];
    const cases = [
      ['undefined', Kind.undefined, undefined, [t.undefined]],
      ['null', Kind.null, null, [t.null]],
      ['false', Kind.boolean, false, [t.false]],
      ['true', Kind.boolean, true, [t.true]],
      ['a small integer', Kind.number, 7, int32(7)],
      ['the least int32', Kind.number, -0x80000000, int32(-0x80000000)],
      ['one past the largest int32', Kind.number, 0x80000000, double(0x80000000)],
      ['minus zero', Kind.number, -0, double(-0)],
      ['a fraction', Kind.number, 0.5, double(0.5)],
      ['a string', Kind.string, 'é|', [t.string, 3, 0, 0, 0, 0xc3, 0xa9, 0x7c]],
      ['an array', Kind.array, null, [t.array]],
      ['a dictionary', Kind.dictionary, null, [t.dictionary]],
      ['an array buffer', Kind.arrayBuffer, Uint8Array.of(1, 2).buffer, [t.arrayBuffer, 2, 0, 0, 0, 1, 2]],
    ];
    // Least significant byte first, as the header's lengths and numbers are.
    assert.equal(new Uint8Array(Uint16Array.of(1).buffer)[0], 1, 'this test assumes a little-endian machine');
    for (const [name, kind, value, bytes] of cases) {
      const { head, payload } = wireForm(kind, value);
      assert.deepEqual([...head, ...(payload ?? [])], bytes, name);
    }
  });
});

describe('records.mjs', () => {
  // Every record of each direction, with values for its fields in order.
  const kToWorker = [
    [ToWorker.create, 4, { src: 'https://example.test/m.wasm' }],
    [ToWorker.post, 5, { seq: 1, kind: Kind.string, value: 'encrypt|x' }],
  ];
  const kFromWorker = [
    [FromWorker.progress, 1, { loaded: 10, total: 20 }],
    [FromWorker.load, 2, {}],
    [FromWorker.error, 3, { reason: 'no' }],
    [FromWorker.message, 4, { seq: 9, data: Uint8Array.of(0x61) }],
    [FromWorker.posted, 5, { seq: 10, reason: '' }],
    [FromWorker.crash, 6, { exitStatus: -1, reason: 'trap' }],
  ];

  it('reads back every record as it was written, in order', () => {
    for (const [direction, records, ops] of [
      ['toWorker', kToWorker, ToWorker],
      ['fromWorker', kFromWorker, FromWorker],
    ]) {
      // A record added to records.mjs needs a line above.
      assert.deepEqual(records.map(([op]) => op).sort(), Object.values(ops).sort(), `${direction}: every op code`);
      const sent = [];
      const batch = new Batch(direction, (records) => sent.push(records), { maxChars: Infinity });
      for (const [op, id, fields] of records) batch.add(op, id, ...Object.values(fields));
      batch.flush();
      assert.equal(sent.length, 1, direction);
      const [flat] = sent;
      assert.equal(flat[0], records.length, direction);
      let at = 1;
      for (const [op, id, fields] of records) {
        const { next, ...record } = readRecord(flat, at, direction);
        assert.deepEqual(record, { op, id, ...fields }, `${direction} op ${op}`);
        at = next;
      }
      assert.equal(at, flat.length, `${direction}: the batch holds nothing else`);
    }
  });

  it('stops at an op code of the other direction or none', () => {
    assert.equal(readRecord([1, 99, 1], 1, 'toWorker'), null);
    assert.equal(readRecord([1, FromWorker.crash, 1, -1, 'x'], 1, 'toWorker'), null);
    assert.equal(readRecord([1, 'post', 1], 1, 'fromWorker'), null);
  });

  it('sends a batch once it reaches its record or character limit, and what is left at the end', async () => {
    const sent = [];
    const batch = new Batch('fromWorker', (records, transfer) => sent.push([records[0], transfer.length]), {
      maxRecords: 3,
      maxChars: 100,
    });
    const buffer = new ArrayBuffer(8);
    for (let i = 0; i < 7; i++) batch.add(FromWorker.load, i);
    batch.add(FromWorker.message, 1, 1, 'x'.repeat(100), undefined, 100, buffer);
    batch.add(FromWorker.load, 2);
    assert.deepEqual(sent, [
      [3, 0],
      [3, 0],
      [2, 1],
    ]);
    await Promise.resolve();
    assert.deepEqual(sent.at(-1), [1, 0]);
    batch.flush();
    assert.equal(sent.length, 4, 'an empty batch is not sent');
  });
});

describe('placeText', () => {
  // fakeMemory is a module's memory of size bytes, with an allocator that
  // hands out fresh blocks from the start (none when its limit is reached)
  // and keeps a list of what is freed.
  function fakeMemory(size, limit = size) {
    let next = 8;
    const memory = {
      HEAPU8: new Uint8Array(size).fill(0xee),
      freed: [],
      _malloc(n) {
        if (next + n > limit) return 0;
        const at = next;
        next += n;
        return at;
      },
      _free(at) {
        memory.freed.push(at);
      },
    };
    return memory;
  }
  const utf8 = (text) => [...new TextEncoder().encode(text)];

  it('writes the UTF-8 of a text after the head it leaves, and says how long both are', () => {
    const cases = [
      ['empty, no head', '', 0],
      ['mixed, a 5-byte head', 'a\0é€😀', 5],
      // Three bytes for every unit: the most a text up to the threshold needs.
      ['three bytes a unit', '€'.repeat(1000), 13],
      // Beyond the threshold, a quarter more bytes than units holds ASCII.
      ['long ASCII', 'x'.repeat(kWorstCaseUnits + 1), 5],
      // Long texts are encoded in pieces: a pair across a piece's end stays
      // whole, a lone half stays one replacement character, in the middle
      // of a text and at its end.
      ['a pair across a piece', `${'x'.repeat(kEncodePieceUnits - 1)}😀${'y'.repeat(kEncodePieceUnits)}é`, 5],
      ['a lone half at a piece', `${'x'.repeat(kEncodePieceUnits - 1)}\ud83dz${'€'.repeat(9)}\ud83d`, 0],
    ];
    for (const [name, text, head] of cases) {
      const memory = fakeMemory(16 + head + 3 * text.length);
      const placed = placeText(memory, text, head);
      assert.ok(placed, name);
      const bytes = utf8(text);
      assert.equal(placed.length, head + bytes.length, name);
      assert.deepEqual([...memory.HEAPU8.subarray(placed.at + head, placed.at + placed.length)], bytes, name);
      assert.deepEqual(memory.freed, [], name);
    }
  });

  it('gives null, keeping nothing, when the text does not fit or memory runs out', () => {
    // Long and three bytes a unit: more than the buffer taken beyond the
    // threshold holds, so the buffer is freed for the caller's fallback.
    const long = '€'.repeat(kWorstCaseUnits + 8);
    const memory = fakeMemory(16 + 2 * long.length);
    assert.equal(placeText(memory, long, 5), null);
    assert.deepEqual(memory.freed, [8]);

    const full = fakeMemory(64, 16);
    assert.equal(placeText(full, 'no room for this text', 0), null);
    assert.deepEqual(full.freed, []);
  });
});
