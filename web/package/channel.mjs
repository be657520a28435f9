// @ts-check
// channel.mjs -- the page's side of the link between one <tovik-module>
// element's load and its worker: the worker, the batch of records on their
// way to it, and the records that come back.
//
// Each load has a worker of its own, ended with the load. One element's long
// message never holds up another element's replies, and whatever memory a
// huge message made the module take is given back with the worker.

import { Batch, FromWorker, Kind, ToWorker, kOutboxChars, readRecord } from './records.mjs';

/** @typedef {import('./records.mjs').BatchRecord} BatchRecord */
/** @typedef {(record: BatchRecord) => void} Receiver */

// The worker's URL for the fallbacks below, which run only where the plain
// start was refused. It is built apart from the `new Worker` call on purpose:
// bundlers copy a file they find as `new URL(<literal>, import.meta.url)`,
// and treat one of another path as a request for a whole folder, so here
// neither the path nor the base is written in that form.
const kWorkerPath = './tovik-worker.mjs';
const kHere = import.meta.url;
const workerUrl = () => new URL(kWorkerPath, kHere);

let nextId = 1;

/** @type {{createScriptURL(url: string): unknown} | undefined} the page's policy for the worker's URL */
let policy;

/**
 * startWorker starts a worker that runs tovik-worker.mjs, or throws why it
 * cannot. A worker's script must come from the page's origin: when the
 * package is served from another (with CORS, as its module needs anyway),
 * or the page has none (a sandboxed frame), the worker runs a module of the
 * page's own that imports it. A page that enforces Trusted Types takes a
 * worker's URL from a policy only: the package's own, named tovik, vouches
 * for its worker alone, and the page must allow that name if it lists the
 * policies it allows.
 */
function startWorker() {
  try {
    // The URL is written out inside the constructor call, where bundlers
    // look for a worker to copy.
    return new Worker(new URL('./tovik-worker.mjs', import.meta.url), { type: 'module' });
  } catch (e) {
    if (e instanceof DOMException && e.name === 'SecurityError' && workerUrl().origin !== self.origin) {
      const source = `import ${JSON.stringify(workerUrl().href)};`;
      // A page of no origin (a sandboxed frame) cannot start a worker from
      // a blob: URL; a data: URL serves.
      if (self.origin === 'null')
        return new Worker(`data:text/javascript,${encodeURIComponent(source)}`, { type: 'module' });
      const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
      // The worker has taken the URL's script once it is constructed.
      try {
        return new Worker(url, { type: 'module' });
      } finally {
        URL.revokeObjectURL(url);
      }
    }
    const trustedTypes = /** @type {any} */ (globalThis).trustedTypes;
    if (!(e instanceof TypeError) || !trustedTypes) throw e;
    policy ??= /** @type {{createScriptURL(url: string): unknown}} */ (
      trustedTypes.createPolicy('tovik', {
        createScriptURL(/** @type {string} */ url) {
          if (url !== workerUrl().href) throw new TypeError(`the tovik policy vouches for ${workerUrl()} only`);
          return url;
        },
      })
    );
    return new Worker(/** @type {string} */ (policy.createScriptURL(workerUrl().href)), { type: 'module' });
  }
}

/**
 * Link is one load of the module in a worker of its own: it starts the
 * worker and the load, carries the element's posts there and hands the
 * records that come back to receive, until closed.
 */
export class Link {
  /** @type {Worker | null} */
  #worker = null;
  #id = nextId++;
  #receive;
  #closed = false;
  // Records to the worker wait until the microtasks of the task that made
  // them, then travel together in one message (records.mjs).
  #outbox = new Batch('toWorker', (records, transfer) => this.#worker?.postMessage(records, transfer), {
    maxChars: kOutboxChars,
  });
  // Records from the worker arrive in batches. Each is handed over in a
  // microtask of its own, in order, so that whatever the listeners of one
  // reply queue (a request's continuation, say) runs before the next reply
  // is dispatched, as if it had come alone. A batch is delivered whole
  // before the next task, so a new one never finds the last unfinished.
  /** @type {unknown[] | null} */
  #inbox = null;
  #inboxAt = 0; // where the next record starts
  #inboxLeft = 0; // records not handed over yet
  #deliverNext = () => {
    if (!this.#inbox) return;
    const record = readRecord(this.#inbox, this.#inboxAt, 'fromWorker');
    if (!record || --this.#inboxLeft <= 0) this.#inbox = null;
    if (!record) return;
    this.#inboxAt = record.next;
    if (this.#inbox) queueMicrotask(this.#deliverNext);
    this.#receive(record);
  };

  /**
   * Starts loading the module at src in a new worker. A worker that cannot
   * start (the page's policies forbid it, say) ends the load with an error
   * record, in a task of its own.
   * @param {string} src
   * @param {Receiver} receive
   */
  constructor(src, receive) {
    this.#receive = receive;
    /** @param {string} why */
    const fail = (why) => {
      this.close();
      receive({ op: FromWorker.error, id: this.#id, next: 0, reason: `could not start the module's worker (${why})` });
    };
    /** @type {Worker} */
    let worker;
    try {
      worker = startWorker();
    } catch (e) {
      const error = /** @type {Error} */ (e);
      const why = `tovik-worker.mjs: ${error.name}: ${error.message}`;
      setTimeout(() => this.#closed || fail(why), 0);
      return;
    }
    this.#worker = worker;
    worker.onmessage = ({ data: batch }) => {
      if (this.#worker !== worker || !Array.isArray(batch) || !(batch[0] > 0)) return;
      this.#inbox = batch;
      this.#inboxAt = 1;
      this.#inboxLeft = batch[0];
      this.#deliverNext();
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (this.#worker === worker) fail('tovik-worker.mjs');
    };
    this.#outbox.add(ToWorker.create, this.#id, src);
  }

  /**
   * post sends the value numbered seq, reduced by outgoing(), to the
   * instance.
   * @param {number} seq
   * @param {number} kind
   * @param {unknown} value
   * @param {Transferable | null} [transfer]
   */
  post(seq, kind, value, transfer = null) {
    const chars = kind === Kind.string ? /** @type {string} */ (value).length : 0;
    this.#outbox.add(ToWorker.post, this.#id, seq, kind, value, chars, transfer);
  }

  // close ends the load: its worker is terminated with the module and all
  // its memory, and no more of its records are handed over.
  close() {
    this.#closed = true;
    this.#outbox.clear();
    this.#inbox = null;
    this.#worker?.terminate();
    this.#worker = null;
  }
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
