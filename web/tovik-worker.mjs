// tovik-worker.mjs -- runs the module for every <tovik-module> element of a
// page, away from the page's own thread, so a long message never freezes it.
//
// Talks to tovik.mjs in small records, each naming the element by its id,
// sent in batches both ways (records.mjs). Every post is answered by its
// replies, each a message record carrying the post's seq, or, when it got
// none, by one posted record with the reason, so the page can tell a message
// that got no reply from one whose reply is still to come.
//
// The module's code is always the loader shipped beside this file; a src only
// names the compiled .wasm, which is fetched and compiled, never imported. One
// compiled module is loaded per distinct src and shared by the elements that
// name it; each element gets an instance of its own inside it.

import { FromWorker, Kind, ToWorker, kFromWorkerFields, kToWorkerFields } from './records.mjs';
import { startModule } from './wasm.mjs';

const kLoaderUrl = new URL('./tovik_wasm.mjs', import.meta.url);
const kExitStatusCrash = -1;

// What each result of _tovik_web_post (web/bridge.h) says of the value.
const kPostResults = Object.freeze({
  1: '',  // posted
  0: 'the module refused the value',
  '-1': 'the module ran out of memory',
});

// Tags of the byte form the module reads (host/value_wire.h).
const Tag = Object.freeze({
  undefined: 0, null: 1, false: 2, true: 3, int32: 4, double: 5,
  string: 6, array: 7, dictionary: 8, arrayBuffer: 9,
});

// Strings are encoded straight into the module's memory: one copy instead
// of two. Up to this many UTF-16 units, in room for the longest UTF-8 form
// (3 bytes a unit); longer ones in room for a quarter more bytes than units,
// which holds any mostly-ASCII text, and those that do not fit are encoded
// apart first, to ask for no more memory than they need.
const kRoomyChars = 1 << 20;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

const modules = new Map();   // src -> LoadedModule
const elements = new Map();  // element id -> {module, instance, aborted}
let loader = null;           // the loader's factory, once imported

// Records to the page travel in batches: those made while one message from
// the page is handled go together, in pieces of at most kBatchRecords
// records or about kBatchChars characters of replies, so that the page can
// start on the first replies of a long batch while the rest are made.
const kBatchRecords = 256;
const kBatchChars = 1 << 18;
let outgoing = [0];
let outgoingChars = 0;

function flush() {
  if (outgoing[0] === 0) return;
  const batch = outgoing;
  outgoing = [0];
  outgoingChars = 0;
  self.postMessage(batch);
}

// send adds one record to the batch: its op code, the element's id and the
// rest of its fields (records.mjs).
function send(op, id, a, b) {
  if (outgoing[0]++ === 0) queueMicrotask(flush);
  const fields = kFromWorkerFields[op];
  outgoing.push(op, id);
  if (fields > 1) outgoing.push(a);
  if (fields > 2) outgoing.push(b);
  if (op === FromWorker.message && b !== null) outgoingChars += b.length;
  if (outgoing[0] >= kBatchRecords || outgoingChars >= kBatchChars) flush();
}

function loadLoader() {
  loader ??= import(kLoaderUrl.href).then((m) => m.default, (e) => {
    loader = null;
    throw new Error(`could not load ${kLoaderUrl.href}: ${e.message}`);
  });
  return loader;
}

// srcProblem says why |src| cannot name a module, or '' when it can.
function srcProblem(src) {
  let url;
  try {
    url = new URL(src);
  } catch {
    return `src is not a URL: ${src}`;
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || !url.pathname.endsWith('.wasm')) {
    return `src must name a .wasm file over http or https: ${src}`;
  }
  return '';
}

// crashReason turns what a trapped export threw into a readable text.
function crashReason(e) {
  if (e instanceof Error) return `the module crashed (${e.name}: ${e.message})`;
  // A C++ exception that left the module arrives as a bare pointer.
  if (typeof e === 'number') return 'the module crashed (an exception left it)';
  return `the module crashed (${String(e)})`;
}

// wireForm gives the byte form of one value as tovik.mjs hands it over, as a
// head and the payload that follows it (kept apart so that a large string or
// buffer is copied only into the module's memory). kind is the value's Kind,
// and value holds a string, a number or the bytes of an array buffer; arrays
// and dictionaries carry nothing.
function wireForm(kind, value) {
  const only = (tag) => ({ head: Uint8Array.of(tag), payload: null });
  const withLength = (tag, payload) => {
    const head = new Uint8Array(5);
    head[0] = tag;
    new DataView(head.buffer).setUint32(1, payload.length, true);
    return { head, payload };
  };
  switch (kind) {
    case Kind.string: return withLength(Tag.string, encoder.encode(value));
    case Kind.arrayBuffer: return withLength(Tag.arrayBuffer, new Uint8Array(value));
    case Kind.number: {
      const int = Number.isInteger(value) && value >= -0x80000000 && value <= 0x7fffffff && !Object.is(value, -0);
      const head = new Uint8Array(int ? 5 : 9);
      head[0] = int ? Tag.int32 : Tag.double;
      const view = new DataView(head.buffer);
      if (int) view.setInt32(1, value, true);
      else view.setFloat64(1, value, true);
      return { head, payload: null };
    }
    case Kind.boolean: return only(value ? Tag.true : Tag.false);
    case Kind.undefined: return only(Tag.undefined);
    case Kind.array: return only(Tag.array);
    case Kind.dictionary: return only(Tag.dictionary);
    default: return only(Tag.null);
  }
}

// LoadedModule is one compiled module and its instances.
class LoadedModule {
  constructor(src) {
    this.src = src;
    this.exports = null;   // the loader's Module object once ready
    this.heapBytes = null; // see heap()
    this.view = null;
    this.crashed = null;   // reason once the module has trapped
    this.progress = null;  // last {loaded, total}, for late joiners
    this.waiting = new Set();  // element ids to tell about progress
    this.ready = this.#load();
  }

  async #load() {
    const problem = srcProblem(this.src);
    if (problem) throw new Error(problem);
    const response = await fetch(this.src).catch((e) => {
      throw new Error(`could not fetch ${this.src}: ${e.message}`);
    });
    if (!response.ok) {
      throw new Error(`could not fetch ${this.src}: HTTP ${response.status} ${response.statusText}`.trim());
    }
    const total = Number(response.headers.get('Content-Length')) || 0;
    const chunks = [];
    let loaded = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      loaded += value.length;
      this.#progress(loaded, total);
    }
    const wasm = new Uint8Array(loaded);
    let at = 0;
    for (const chunk of chunks) {
      wasm.set(chunk, at);
      at += chunk.length;
    }
    // Every successful load reports its full size at least once.
    if (chunks.length === 0) this.#progress(0, total);

    const unusable = (e) => new Error(`${this.src} is not a usable module: ${e.message}`);
    const compiled = await WebAssembly.compile(wasm).catch((e) => { throw unusable(e); });
    this.exports = await startModule(await loadLoader(), compiled, unusable);
  }

  #progress(loaded, total) {
    this.progress = { loaded, total };
    for (const id of this.waiting) send(FromWorker.progress, id, loaded, total);
  }

  // heap gives the module's memory as bytes, and keeps |view| over the same
  // memory: both change when the memory grows.
  heap() {
    const heap = this.exports.HEAPU8;
    if (heap !== this.heapBytes) {
      this.heapBytes = heap;
      this.view = new DataView(heap.buffer);
    }
    return heap;
  }

  // call runs one export (one of this.exports' functions) with up to three
  // arguments; a trap takes the whole module down with every instance in it,
  // as a crashed process would.
  call(fn, a, b, c) {
    try {
      return fn(a, b, c);
    } catch (e) {
      this.crashed = crashReason(e);
      for (const [id, entry] of elements) {
        if (entry.module !== this) continue;
        elements.delete(id);
        send(FromWorker.crash, id, kExitStatusCrash, this.crashed);
      }
      modules.delete(this.src);
      return undefined;
    }
  }
}

function moduleFor(src) {
  let m = modules.get(src);
  if (!m) {
    m = new LoadedModule(src);
    modules.set(src, m);
    // A failed load is not kept: the next element tries again.
    m.ready.catch(() => { if (modules.get(src) === m) modules.delete(src); });
  }
  return m;
}

async function create(id, src) {
  const entry = { module: moduleFor(src), instance: 0, aborted: false };
  elements.set(id, entry);
  const m = entry.module;
  m.waiting.add(id);
  if (m.progress) send(FromWorker.progress, id, m.progress.loaded, m.progress.total);
  try {
    await m.ready;
  } catch (e) {
    m.waiting.delete(id);
    if (elements.get(id) === entry) {
      elements.delete(id);
      send(FromWorker.error, id, e.message);
    }
    return;
  }
  m.waiting.delete(id);
  if (entry.aborted || elements.get(id) !== entry) return;
  if (m.crashed) {
    elements.delete(id);
    send(FromWorker.crash, id, kExitStatusCrash, m.crashed);
    return;
  }
  entry.instance = m.call(m.exports._tovik_web_create);
  if (m.crashed) return;
  if (!entry.instance) {
    elements.delete(id);
    send(FromWorker.error, id, 'the module refused to make an instance');
    return;
  }
  send(FromWorker.load, id);
}

// placeString writes the byte form of the string |value| straight into the
// module's memory: one copy instead of two. Returns {at, length}, or null
// when it did not fit the room it took (nothing is kept then; the caller
// encodes it apart) or the module crashed.
function placeString(m, value) {
  const n = value.length;
  const room = 5 + (n <= kRoomyChars ? 3 * n : n + (n >> 2));
  if (room > 0x7fffffff) return null;
  const at = m.call(m.exports._malloc, room);
  if (!at) return null;
  const heap = m.heap();
  const { read, written } = encoder.encodeInto(value, heap.subarray(at + 5, at + room));
  if (read < n) {
    m.call(m.exports._free, at);
    return null;
  }
  heap[at] = Tag.string;
  m.view.setUint32(at + 1, written, true);
  return { at, length: 5 + written };
}

// deliver hands one value to the instance and sends its replies, counting
// them in |sent|. Returns why the value could not be handled ('' when it
// was), or undefined once the module has crashed (the crash is reported).
function deliver(entry, id, seq, kind, value, sent) {
  const m = entry.module;
  const { _malloc, _free, _tovik_web_post, _tovik_web_take_reply,
    _tovik_web_reply_data, _tovik_web_reply_size } = m.exports;
  let at;
  let length;
  const placed = kind === Kind.string ? placeString(m, value) : null;
  if (m.crashed) return undefined;
  if (placed) {
    ({ at, length } = placed);
  } else {
    const { head, payload } = wireForm(kind, value);
    length = head.length + (payload?.length ?? 0);
    // Sizes reach the module as 32-bit integers; its memory is smaller anyway.
    if (length > 0x7fffffff) return 'the value is too large for the module';
    at = m.call(_malloc, length);
    if (m.crashed) return undefined;
    if (!at) return 'the module ran out of memory';
    const heap = m.heap();
    heap.set(head, at);
    if (payload) heap.set(payload, at + head.length);
  }
  const result = m.call(_tovik_web_post, entry.instance, at, length);
  if (m.crashed) return undefined;
  m.call(_free, at);
  if (m.crashed) return undefined;
  for (;;) {
    const kind = m.call(_tovik_web_take_reply, entry.instance);
    if (m.crashed) return undefined;
    if (kind === undefined || kind < 0) break;
    let data = null;
    if (kind !== 0) {
      const start = m.call(_tovik_web_reply_data);
      const size = m.call(_tovik_web_reply_size);
      if (m.crashed) return undefined;
      data = decoder.decode(m.heap().subarray(start, start + size));
    }
    send(FromWorker.message, id, seq, data);
    sent.replies++;
  }
  return kPostResults[result] ?? 'the module failed while handling it';
}

function post(id, seq, kind, value) {
  const entry = elements.get(id);
  if (!entry || !entry.instance) return;
  const sent = { replies: 0 };
  let reason;
  try {
    reason = deliver(entry, id, seq, kind, value, sent);
  } catch (e) {
    // Out of room on this side (a reply too long for a string, say): the
    // message is lost, the module is not.
    reason = `${e.name}: ${e.message}`;
  }
  // The module answers every string; one it dropped could not be handled.
  if (reason === '' && kind === Kind.string && sent.replies === 0) {
    reason = 'the module could not handle it, most likely for lack of memory';
  }
  // A post that got replies needs no word of its own: the page only settles
  // posts that got none.
  if (reason !== undefined && sent.replies === 0) send(FromWorker.posted, id, seq, reason);
}

function destroy(id) {
  const entry = elements.get(id);
  if (!entry) return;
  entry.aborted = true;
  elements.delete(id);
  entry.module.waiting.delete(id);
  if (entry.instance && !entry.module.crashed) entry.module.call(entry.module.exports._tovik_web_destroy, entry.instance);
}

// The page sends its records in batches, in order (records.mjs).
self.onmessage = ({ data: batch }) => {
  if (!Array.isArray(batch)) return;
  let at = 1;
  for (let left = batch[0]; left > 0; left--) {
    const op = batch[at];
    switch (op) {
      case ToWorker.create: create(batch[at + 1], batch[at + 2]); break;
      case ToWorker.post: post(batch[at + 1], batch[at + 2], batch[at + 3], batch[at + 4]); break;
      case ToWorker.destroy: destroy(batch[at + 1]); break;
      default: return;  // not from tovik.mjs: the rest cannot be read; flush is queued
    }
    at += 1 + kToWorkerFields[op];
  }
  flush();
};
