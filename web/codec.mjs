// codec.mjs -- the sealing pairs of the module, for Node 18+, browsers and
// workers, without an element or a worker of its own.
//
//   import { seal, open } from 'tovik/codec';
//   const sealed = await seal('hello');   // the payload of "encrypted|..."
//   await open(sealed);                   // 'hello'
//
// The first call loads the WebAssembly codec (tovik_codec_simd.wasm where
// the engine runs SIMD128, else tovik_codec.wasm; read from beside this
// file: from disk in Node, by fetch elsewhere). Each function
// returns a promise, so importing the file awaits nothing: a worker that
// imports it sets its onmessage at once and misses no message.
//
// Texts are strings (sent as UTF-8) or bytes as a Uint8Array; any other
// argument rejects with a TypeError. Results are strings, except that an
// opened text whose bytes are not UTF-8 comes back as a Uint8Array.

import { hasSimd128 } from './simd.mjs';
import loadTovikCodec from './tovik_codec.mjs';

// Each file is named in a literal of its own, where bundlers look for it.
const kWasmUrl = hasSimd128
  ? new URL('./tovik_codec_simd.wasm', import.meta.url)
  : new URL('./tovik_codec.wasm', import.meta.url);

// Results of the codec's calls (web/codec_bridge.h).
const kOk = 1;
const kFailed = 0;

async function wasmBytes() {
  if (kWasmUrl.protocol === 'file:') {
    // Node, or anything else that runs from files: fetch does not read them.
    const { readFile } = await import('node:fs/promises');
    return readFile(kWasmUrl);
  }
  const response = await fetch(kWasmUrl);
  if (!response.ok) {
    throw new Error(`tovik/codec: could not fetch ${kWasmUrl}: HTTP ${response.status}`);
  }
  return new Uint8Array(await response.arrayBuffer());
}

async function load() {
  const wasm = await wasmBytes();
  let compiled;
  const instantiated = new Promise((resolve, reject) => { compiled = { resolve, reject }; });
  const ready = loadTovikCodec({
    print() {},
    printErr() {},
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((result) => {
        receive(result.instance, result.module);
        compiled.resolve();
      }, (e) => compiled.reject(new Error(`tovik/codec: ${kWasmUrl} is not usable: ${e.message}`)));
      return {};
    },
  });
  await instantiated;
  return ready;
}

let loading = null;
// loaded resolves to the loaded codec. A failed load is not kept: the next
// call tries again.
function loaded() {
  loading ??= load().catch((e) => {
    loading = null;
    throw e;
  });
  return loading;
}

const encoder = new TextEncoder();
// Fatal, so that bytes that are not UTF-8 come back as bytes rather than
// with replacement characters; a leading byte order mark is text like any
// other character and stays.
const decoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// Strings up to this many UTF-16 units are encoded straight into the
// codec's memory, in room for their longest UTF-8 form (3 bytes a unit);
// longer ones are encoded first, to ask for no more memory than they need.
const kDirectChars = 1 << 20;

function checkInput(name, value) {
  if (typeof value === 'string' || value instanceof Uint8Array) return;
  const kind = value === null ? 'null' : typeof value === 'object' ? value.constructor?.name ?? 'object' : typeof value;
  throw new TypeError(`tovik/codec: ${name}() takes a string or a Uint8Array, not ${kind}`);
}

// run hands |value| to the codec call |name| and gives the output to
// |take| as a view into the codec's memory, valid until the next call;
// resolves to what |take| returns, or null when the call failed.
async function run(name, exportName, value, take) {
  checkInput(name, value);
  // Copied now, as postMessage copies: the caller may change its bytes
  // while the codec loads.
  const early = value instanceof Uint8Array ? value.slice()
    : value.length > kDirectChars ? encoder.encode(value) : null;
  const codec = await loaded();
  const room = early ? early.length : 3 * value.length;
  const at = codec._malloc(Math.max(room, 1));
  if (!at) throw new RangeError(`tovik/codec: ${name}(): no memory for ${room} bytes`);
  let result;
  try {
    let length;
    if (early) {
      codec.HEAPU8.set(early, at);
      length = early.length;
    } else {
      length = encoder.encodeInto(value, codec.HEAPU8.subarray(at, at + room)).written;
    }
    result = codec[exportName](at, length);
  } finally {
    codec._free(at);
  }
  if (result === kFailed) return null;
  if (result !== kOk) throw new RangeError(`tovik/codec: ${name}(): out of memory`);
  const data = codec._tovik_codec_result_data();
  return take(codec.HEAPU8.subarray(data, data + codec._tovik_codec_result_size()));
}

// A sealed text is Base64, plain ASCII, which the UTF-8 decoder reads
// fastest.
const ascii = new TextDecoder();
const sealedText = (bytes) => ascii.decode(bytes);

// openedText gives the text that |bytes| hold, or a copy of them when they
// are not UTF-8.
function openedText(bytes) {
  try {
    return decoder.decode(bytes);
  } catch {
    return bytes.slice();
  }
}

// seal resolves to the sealed text of |text|: the payload of the module's
// "encrypted|" reply. The empty text seals to the empty string.
export async function seal(text) {
  const sealed = await run('seal', '_tovik_codec_seal', text, sealedText);
  if (sealed === null) throw new Error('tovik/codec: seal() failed');
  return sealed;
}

// open resolves to the text that |sealed| opens to, as the module's
// "decrypted|" reply does: the zero fill of the last block is dropped. A
// string when the bytes are UTF-8, else a Uint8Array. Nothing is rejected: a text that was
// never sealed opens to other bytes.
export async function open(sealed) {
  return run('open', '_tovik_codec_open', sealed, openedText);
}

// sealCompressed compresses |text| before sealing it; resolves to null when
// it does not compress into less room than it takes (short texts, random
// data).
export async function sealCompressed(text) {
  return run('sealCompressed', '_tovik_codec_seal_compressed', text, sealedText);
}

// openCompressed opens a text sealed by sealCompressed, exactly; resolves to
// null when it opens to no complete compressed stream (damaged, or sealed
// without compression).
export async function openCompressed(sealed) {
  return run('openCompressed', '_tovik_codec_open_compressed', sealed, openedText);
}
