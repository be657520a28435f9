// @ts-check
// channel.mjs -- the page's side of the link to the module's worker, shared
// by every <tovik-module> element of the page: one worker, the batch of
// records on their way to it, and the records that come back, each handed
// to the element it names.

import { Batch, FromWorker, Kind, ToWorker, kOutboxChars, readRecord } from './records.mjs';

/** @typedef {import('./records.mjs').BatchRecord} BatchRecord */
/** @typedef {(record: BatchRecord) => void} Receiver */

/** @type {Worker | null} */
let worker = null;
let nextId = 1;
/** @type {Map<number, Receiver>} id -> the element waiting for records from the worker */
const live = new Map();

// Records to the worker wait until the microtasks of the task that made
// them, then travel together in one message (records.mjs).
const outbox = new Batch('toWorker', (records, transfer) => worker?.postMessage(records, transfer), {
  maxChars: kOutboxChars,
});

// Records from the worker arrive in batches. Each is handed to its element
// in a microtask of its own, in order, so that whatever the listeners of one
// reply queue (a request's continuation, say) runs before the next reply is
// dispatched, as if it had come alone. A batch is delivered whole before the
// next task, so a new one never finds the last unfinished.
/** @type {unknown[] | null} */
let inbox = null;
let inboxAt = 0; // where the next record starts
let inboxLeft = 0; // records not handed over yet

function deliverNext() {
  const record = readRecord(/** @type {unknown[]} */ (inbox), inboxAt, 'fromWorker');
  if (!record || --inboxLeft <= 0) inbox = null;
  if (!record) return;
  inboxAt = record.next;
  if (inbox) queueMicrotask(deliverNext);
  live.get(record.id)?.(record);
}

function sharedWorker() {
  if (worker) return;
  // The URL is written out inside the constructor call, where bundlers look
  // for a worker to copy, and nowhere else: a second `new URL` of the file
  // would make them copy it again, unbundled, under another name.
  worker = new Worker(new URL('./tovik-worker.mjs', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data: batch }) => {
    if (!Array.isArray(batch) || !(batch[0] > 0)) return;
    inbox = batch;
    inboxAt = 1;
    inboxLeft = batch[0];
    deliverNext();
  };
  // A worker that cannot start fails every element that waits on it.
  worker.onerror = (event) => {
    event.preventDefault();
    const reason = "could not start the module's worker (tovik-worker.mjs)";
    outbox.clear();
    for (const receive of [...live.values()]) receive({ op: FromWorker.error, id: 0, next: 0, reason });
    worker = null;
  };
}

/**
 * connect starts a load of the module at src for an element, whose
 * records from the worker go to receive. Returns the load's id.
 * @param {string} src
 * @param {Receiver} receive
 */
export function connect(src, receive) {
  const id = nextId++;
  live.set(id, receive);
  sharedWorker();
  outbox.add(ToWorker.create, id, src);
  return id;
}

/**
 * disconnect forgets the load id: no more of its records are handed over.
 * With destroy, the worker ends its instance too (the worker has forgotten
 * a load that failed or crashed by itself).
 * @param {number} id
 * @param {boolean} destroy
 */
export function disconnect(id, destroy) {
  if (destroy && worker) outbox.add(ToWorker.destroy, id);
  live.delete(id);
}

/**
 * post sends the value numbered seq, reduced by outgoing(), to the instance
 * of load id.
 * @param {number} id
 * @param {number} seq
 * @param {number} kind
 * @param {unknown} value
 * @param {Transferable | null} [transfer]
 */
export function post(id, seq, kind, value, transfer = null) {
  const chars = kind === Kind.string ? /** @type {string} */ (value).length : 0;
  outbox.add(ToWorker.post, id, seq, kind, value, chars, transfer);
}

/**
 * @typedef {{kind: number, value: unknown, transfer: ArrayBuffer | null}} Outgoing
 */

/**
 * outgoing reduces a copy of a page value to what the module is handed: a
 * string, a number, a boolean, null or undefined as they are, a bigint as
 * the number nearest to it (the module has no wider integer), an array
 * buffer's or a view's bytes, and arrays and other objects as their kind
 * alone (the module gets them without elements). The result is flat, so
 * sending it never fails however deep or large the value was.
 * @param {unknown} copy
 * @returns {Outgoing}
 */
export function outgoing(copy) {
  const type = typeof copy;
  if (type === 'string') return { kind: Kind.string, value: copy, transfer: null };
  if (type === 'number') return { kind: Kind.number, value: copy, transfer: null };
  if (type === 'bigint') return { kind: Kind.number, value: Number(copy), transfer: null };
  if (type === 'boolean') return { kind: Kind.boolean, value: copy, transfer: null };
  if (type === 'undefined') return { kind: Kind.undefined, value: copy, transfer: null };
  if (copy === null || type !== 'object') return { kind: Kind.null, value: null, transfer: null };
  let bytes = null;
  if (copy instanceof ArrayBuffer) bytes = copy;
  else if (ArrayBuffer.isView(copy)) {
    bytes =
      copy.byteOffset === 0 && copy.byteLength === copy.buffer.byteLength && copy.buffer instanceof ArrayBuffer
        ? copy.buffer
        : new Uint8Array(copy.buffer, copy.byteOffset, copy.byteLength).slice().buffer;
  }
  if (bytes) return { kind: Kind.arrayBuffer, value: bytes, transfer: bytes };
  return { kind: Array.isArray(copy) ? Kind.array : Kind.dictionary, value: null, transfer: null };
}
