// @ts-check
// wire.mjs -- the numbers JavaScript shares with the C++ side of the
// module's bridges: the tags of the byte form a posted value reaches the
// module in (host/value_wire.h), and the results of the bridges' calls
// (web/bridge/bridge.h, web/bridge/codec_bridge.h). Each number is written
// in its header and again here; the web tests read the headers and compare.

import { Kind } from './records.mjs';

// Tags of the byte form (host/value_wire.h): a tag byte, then for a string
// or an array buffer a 32-bit little-endian length and the bytes, for a
// number its 4 or 8 bytes.
export const Tag = Object.freeze({
  undefined: 0,
  null: 1,
  false: 2,
  true: 3,
  int32: 4,
  double: 5,
  string: 6,
  array: 7,
  dictionary: 8,
  arrayBuffer: 9,
});

// The head of a string's or an array buffer's byte form: its tag and length.
export const kLengthHeadBytes = 5;

// Results of tovik_web_post.
export const PostResult = Object.freeze({
  posted: 1,
  refused: 0,
  outOfMemory: -1,
  failed: -2,
});

// Results of tovik_web_take_reply.
export const ReplyKind = Object.freeze({
  string: 1,
  null: 0,
  none: -1,
});

// Results of the codec's calls (tovik_codec_seal and the others).
export const CodecResult = Object.freeze({
  ok: 1,
  failed: 0,
  noMemory: -1,
});

const encoder = new TextEncoder();

/**
 * writeLengthHead writes the head of a byte form of tag whose payload of
 * length bytes follows at at + kLengthHeadBytes.
 * @param {Uint8Array} heap
 * @param {number} at
 * @param {number} tag
 * @param {number} length
 */
export function writeLengthHead(heap, at, tag, length) {
  heap[at] = tag;
  heap[at + 1] = length;
  heap[at + 2] = length >>> 8;
  heap[at + 3] = length >>> 16;
  heap[at + 4] = length >>> 24;
}

/**
 * @param {number} tag
 * @param {Uint8Array} payload
 * @returns {{head: Uint8Array, payload: Uint8Array}}
 */
function withLength(tag, payload) {
  const head = new Uint8Array(kLengthHeadBytes);
  writeLengthHead(head, 0, tag, payload.length);
  return { head, payload };
}

/**
 * wireForm gives the byte form of one value as the page hands it over, as a
 * head and the payload that follows it (kept apart so that a large string
 * or buffer is copied only into the module's memory). kind is the value's
 * Kind, and value holds a string, a number, a boolean or an array buffer;
 * arrays and dictionaries carry nothing.
 * @param {number} kind
 * @param {unknown} value
 * @returns {{head: Uint8Array, payload: Uint8Array | null}}
 */
export function wireForm(kind, value) {
  /** @param {number} tag */
  const only = (tag) => ({ head: Uint8Array.of(tag), payload: null });
  switch (kind) {
    case Kind.string:
      return withLength(Tag.string, encoder.encode(/** @type {string} */ (value)));
    case Kind.arrayBuffer:
      return withLength(Tag.arrayBuffer, new Uint8Array(/** @type {ArrayBuffer} */ (value)));
    case Kind.number: {
      const number = /** @type {number} */ (value);
      const int = Number.isInteger(number) && number >= -0x80000000 && number <= 0x7fffffff && !Object.is(number, -0);
      const head = new Uint8Array(int ? 5 : 9);
      head[0] = int ? Tag.int32 : Tag.double;
      const view = new DataView(head.buffer);
      if (int) view.setInt32(1, number, true);
      else view.setFloat64(1, number, true);
      return { head, payload: null };
    }
    case Kind.boolean:
      return only(value ? Tag.true : Tag.false);
    case Kind.undefined:
      return only(Tag.undefined);
    case Kind.array:
      return only(Tag.array);
    case Kind.dictionary:
      return only(Tag.dictionary);
    default:
      return only(Tag.null);
  }
}
