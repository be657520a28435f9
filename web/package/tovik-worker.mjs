// @ts-check
// tovik-worker.mjs -- runs the module for a <tovik-module> element, away
// from the page's own thread, so a long message never freezes it. Each
// element's load has a worker of its own (channel.mjs), which the page ends
// with the load.
//
// Talks to the page in small records, each naming the element by its id,
// sent in batches both ways (records.mjs). Every post is answered by its
// replies, each a message record carrying the post's seq, or, when it got
// none, by one posted record with the reason, so the page can tell a message
// that got no reply from one whose reply is still to come.
//
// The module is loaded (loaded-module.mjs) and the element gets an instance
// inside it.

import { LoadedModule, ModuleCrashed } from './loaded-module.mjs';
import { Batch, FromWorker, Kind, ToWorker, kBatchChars, kBatchRecords, readRecord } from './records.mjs';
import { placeText } from './wasm.mjs';
import { PostResult, ReplyKind, Tag, kLengthHeadBytes, wireForm, writeLengthHead } from './wire.mjs';

const kExitStatusCrash = -1;

// What each result of tovik_web_post says of the value.
const kPostReasons = new Map([
  [PostResult.posted, ''],
  [PostResult.refused, 'the module refused the value'],
  [PostResult.outOfMemory, 'the module ran out of memory'],
]);

const decoder = new TextDecoder();

/** @typedef {{module: LoadedModule, instance: number}} Entry */

/** @type {Map<string, LoadedModule>} */
const modules = new Map();
/** @type {Map<number, Entry>} element id -> its instance */
const elements = new Map();

const scope = /** @type {DedicatedWorkerGlobalScope} */ (/** @type {unknown} */ (self));

// Records to the page made while one message from the page is handled go
// together, in pieces, so that the page can start on the first replies of
// a long batch while the rest are made.
const toPage = new Batch('fromWorker', (records, transfer) => scope.postMessage(records, transfer), {
  maxRecords: kBatchRecords,
  maxChars: kBatchChars,
});

// Replies of at least this many bytes go to the page as their UTF-8 bytes,
// moved rather than copied, and the page decodes them: decoding and cloning
// a long string were the worker's most expensive steps after the module
// itself, while the page thread mostly waited.
const kReplyBytesAtLeast = 1 << 16;

/** @param {string} src */
function moduleFor(src) {
  let m = modules.get(src);
  if (m) return m;
  const loaded = new LoadedModule(src, {
    onProgress(done, total) {
      for (const [id, entry] of elements) {
        if (entry.module === loaded && !entry.instance) toPage.add(FromWorker.progress, id, done, total);
      }
    },
    onCrash(reason) {
      for (const [id, entry] of elements) {
        if (entry.module !== loaded) continue;
        elements.delete(id);
        toPage.add(FromWorker.crash, id, kExitStatusCrash, reason);
      }
      modules.delete(src);
    },
  });
  modules.set(src, loaded);
  // A failed load is not kept: the next element tries again.
  loaded.ready.catch(() => {
    if (modules.get(src) === loaded) modules.delete(src);
  });
  return loaded;
}

/**
 * @param {number} id
 * @param {string} src
 */
async function create(id, src) {
  const m = moduleFor(src);
  /** @type {Entry} */
  const entry = { module: m, instance: 0 };
  elements.set(id, entry);
  if (m.progress) toPage.add(FromWorker.progress, id, m.progress.loaded, m.progress.total);
  try {
    await m.ready;
  } catch (e) {
    if (elements.get(id) === entry) {
      elements.delete(id);
      toPage.add(FromWorker.error, id, /** @type {Error} */ (e).message);
    }
    return;
  }
  if (elements.get(id) !== entry) return;
  if (m.crashed) {
    elements.delete(id);
    toPage.add(FromWorker.crash, id, kExitStatusCrash, m.crashed);
    return;
  }
  try {
    entry.instance = m.call('_tovik_web_create');
  } catch (e) {
    if (e instanceof ModuleCrashed) return;
    throw e;
  }
  if (!entry.instance) {
    elements.delete(id);
    toPage.add(FromWorker.error, id, 'the module refused to make an instance');
    return;
  }
  toPage.add(FromWorker.load, id);
}

/**
 * place writes the byte form of one value into the module's memory.
 * Returns where it starts and its length, or why it could not be placed.
 * @param {LoadedModule} m
 * @param {number} kind
 * @param {unknown} value
 * @returns {{at: number, length: number} | string}
 */
function place(m, kind, value) {
  if (kind === Kind.string) {
    const placed = placeText(m, /** @type {string} */ (value), kLengthHeadBytes);
    if (placed) {
      writeLengthHead(m.HEAPU8, placed.at, Tag.string, placed.length - kLengthHeadBytes);
      return placed;
    }
  }
  const { head, payload } = wireForm(kind, value);
  const length = head.length + (payload?.length ?? 0);
  // Sizes reach the module as 32-bit integers; its memory is smaller anyway.
  if (length > 0x7fffffff) return 'the value is too large for the module';
  const at = m._malloc(length);
  if (!at) return 'the module ran out of memory';
  const heap = m.HEAPU8;
  heap.set(head, at);
  if (payload) heap.set(payload, at + head.length);
  return { at, length };
}

/**
 * deliver hands one value to the instance and sends its replies, counting
 * them in sent. Returns why the value could not be handled, '' when it was;
 * throws ModuleCrashed once the module has crashed (the crash is reported).
 * @param {Entry} entry
 * @param {number} id
 * @param {number} seq
 * @param {number} kind
 * @param {unknown} value
 * @param {{replies: number}} sent
 */
function deliver(entry, id, seq, kind, value, sent) {
  const m = entry.module;
  const placed = place(m, kind, value);
  if (typeof placed === 'string') return placed;
  const result = m.call('_tovik_web_post', entry.instance, placed.at, placed.length);
  m._free(placed.at);
  for (;;) {
    const reply = m.call('_tovik_web_take_reply', entry.instance);
    if (reply !== ReplyKind.string && reply !== ReplyKind.null) break;
    /** @type {string | Uint8Array | null} */
    let data = null;
    let transfer = null;
    if (reply === ReplyKind.string) {
      const start = m.call('_tovik_web_reply_data');
      const size = m.call('_tovik_web_reply_size');
      if (size >= kReplyBytesAtLeast) {
        data = m.HEAPU8.slice(start, start + size);
        transfer = data.buffer;
      } else {
        data = decoder.decode(m.HEAPU8.subarray(start, start + size));
      }
    }
    toPage.add(FromWorker.message, id, seq, data, undefined, data?.length ?? 0, transfer);
    sent.replies++;
  }
  return kPostReasons.get(result) ?? 'the module failed while handling it';
}

/**
 * @param {number} id
 * @param {number} seq
 * @param {number} kind
 * @param {unknown} value
 */
function post(id, seq, kind, value) {
  const entry = elements.get(id);
  if (!entry || !entry.instance) return;
  const sent = { replies: 0 };
  let reason;
  try {
    reason = deliver(entry, id, seq, kind, value, sent);
  } catch (e) {
    // The crash is reported; the post needs no word of its own.
    if (e instanceof ModuleCrashed) return;
    // Out of memory on this side (a reply too long for a string, say): the
    // message is lost, the module is not.
    const error = /** @type {Error} */ (e);
    reason = `${error.name}: ${error.message}`;
  }
  // The module answers every string; one it dropped could not be handled.
  if (reason === '' && kind === Kind.string && sent.replies === 0) {
    reason = 'the module could not handle it, most likely for lack of memory';
  }
  // A post that got replies needs no word of its own: the page only settles
  // posts that got none.
  if (sent.replies === 0) toPage.add(FromWorker.posted, id, seq, reason);
}

// The page sends its records in batches, in order (records.mjs).
scope.onmessage = (/** @type {MessageEvent} */ { data: batch }) => {
  if (!Array.isArray(batch)) return;
  let at = 1;
  for (let left = batch[0]; left > 0; left--) {
    const record = readRecord(batch, at, 'toWorker');
    // Not from the page's channel: the rest cannot be read; what was sent
    // so far is queued.
    if (!record) return;
    if (record.op === ToWorker.create) create(record.id, record.src);
    else post(record.id, record.seq, record.kind, record.value);
    at = record.next;
  }
  toPage.flush();
};
