// tovik.mjs -- the <tovik-module> element. Importing this file defines it.
//
//   <tovik-module id="m"></tovik-module>
//   m.addEventListener('message', (e) => console.log(e.data));
//   m.postMessage('encrypt|hello');
//   const reply = await m.request('getip');
//
// Each element gets an instance of the module of its own; the module runs in
// one Worker shared by all elements of the page. Replies arrive as 'message'
// events on the element that asked, one event each, in the order asked;
// microtasks queued while one reply is handled run before the next.
// Lifecycle events: loadstart, progress, then load, error or abort, then
// loadend; crash if the module traps later. None of them bubbles.

import { FromWorker, Kind, ToWorker, kFromWorkerFields } from './records.mjs';
import { hasSimd128 } from './wasm.mjs';

const kWorkerUrl = new URL('./tovik-worker.mjs', import.meta.url);
// Where the engine runs SIMD128 (wasm.mjs), the element loads the build
// whose codec uses it, elsewhere the scalar one.
// Each file is named in a literal of its own, where bundlers look for it.
const kScalarSrc = new URL('./tovik_wasm.wasm', import.meta.url);
const kSimdSrc = new URL('./tovik_wasm_simd.wasm', import.meta.url);
const kDefaultSrc = hasSimd128 ? kSimdSrc : kScalarSrc;

// readyState values.
const kLoading = 1;
const kInteractive = 3;
const kDone = 4;

// Records from the worker reach an element through this key, which pages
// never see.
const kReceive = Symbol('receive');

let worker = null;
let nextId = 1;
const live = new Map();  // id -> element waiting for records from the worker

// Records to the worker wait in the outbox (records.mjs) until the
// microtasks of the task that made them, then travel together in one
// message.
let outbox = [0];
let outboxTransfer = [];

// toWorker counts one more record in the outbox and returns the outbox, for
// the record's fields to be pushed.
function toWorker() {
  if (outbox[0]++ === 0) queueMicrotask(flushOutbox);
  return outbox;
}

function flushOutbox() {
  const batch = outbox;
  const transfer = outboxTransfer;
  outbox = [0];
  outboxTransfer = [];
  if (batch[0] > 0) worker?.postMessage(batch, transfer);
}

// Records from the worker arrive in batches. Each is handed to its element
// in a microtask of its own, in order, so that whatever the listeners of one
// reply queue (a request's continuation, say) runs before the next reply is
// dispatched, as if it had come alone. A batch is delivered whole before the
// next task, so a new one never finds the last unfinished.
let inbox = null;
let inboxAt = 0;    // where the next record starts
let inboxLeft = 0;  // records not handed over yet

function deliverNext() {
  const batch = inbox;
  const at = inboxAt;
  const op = batch[at];
  inboxAt = at + 1 + kFromWorkerFields[op];
  if (--inboxLeft > 0) queueMicrotask(deliverNext);
  else inbox = null;
  live.get(batch[at + 1])?.[kReceive](op, batch, at);
}

function sharedWorker() {
  if (worker) return worker;
  // The URL is written out inside the constructor call, where bundlers look
  // for a worker to copy.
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
    const reason = `could not start the module's worker (${kWorkerUrl})`;
    outbox = [0];
    outboxTransfer = [];
    for (const element of [...live.values()]) element[kReceive](FromWorker.error, [FromWorker.error, 0, reason], 0);
    worker = null;
  };
  return worker;
}

// outgoing reduces a copy of a page value to what the module is handed: a
// string, a number, a boolean, null or undefined as they are, an array
// buffer's or a view's bytes, and arrays and other objects as their kind
// alone (the module gets them without elements). The result is flat, so
// sending it never fails however deep or large the value was.
function outgoing(copy) {
  const type = typeof copy;
  if (type === 'string') return { kind: Kind.string, value: copy, transfer: null };
  if (type === 'number') return { kind: Kind.number, value: copy, transfer: null };
  if (type === 'boolean') return { kind: Kind.boolean, value: copy, transfer: null };
  if (type === 'undefined') return { kind: Kind.undefined, value: copy, transfer: null };
  if (copy === null || type !== 'object') return { kind: Kind.null, value: null, transfer: null };
  let bytes = null;
  if (copy instanceof ArrayBuffer) bytes = copy;
  else if (ArrayBuffer.isView(copy)) {
    bytes = copy.byteOffset === 0 && copy.byteLength === copy.buffer.byteLength && copy.buffer instanceof ArrayBuffer
      ? copy.buffer
      : new Uint8Array(copy.buffer, copy.byteOffset, copy.byteLength).slice().buffer;
  }
  if (bytes) return { kind: Kind.arrayBuffer, value: bytes, transfer: bytes };
  return { kind: Array.isArray(copy) ? Kind.array : Kind.dictionary, value: null, transfer: null };
}

// settled marks |promise| as looked after, so a rejection nobody awaits is
// not reported as unhandled; awaiting it still sees the rejection.
function settled(promise) {
  promise.catch(() => {});
  return promise;
}

export class TovikModuleElement extends HTMLElement {
  #id = 0;              // this load's id with the worker; 0 when none
  #state = 'idle';      // idle, loading, loaded, failed, crashed
  #readyState = undefined;
  #lastError = '';
  #exitStatus = undefined;
  #queue = [];          // messages posted before the module loaded
  #started = false;     // loadstart fired for the current load
  #removed = false;     // taken out of the document, not put back yet
  #teardown = 0;        // timer that ends the load after a removal
  #seq = 0;             // numbers this element's posts
  #requests = new Map();  // seq -> {resolve, reject} of request()
  #ready = null;        // {promise, resolve, reject} of the current load

  constructor() {
    super();
    this.#newReady();
  }

  // readyState is undefined before loading starts, 1 while the module is
  // fetched, 3 once bytes arrive, 4 when the load has ended either way.
  get readyState() { return this.#readyState; }
  // lastError holds a readable reason after 'error' or 'crash'.
  get lastError() { return this.#lastError; }
  // exitStatus is set when the module crashes: -1 for a trap.
  get exitStatus() { return this.#exitStatus; }
  // ready settles with the current load: it resolves to the element once the
  // module has loaded, and rejects with an Error whose message is lastError
  // when the load fails (an AbortError when the element is removed first).
  // Putting a removed element back starts a new load with a new promise.
  get ready() { return this.#ready.promise; }

  get src() {
    const attr = this.getAttribute('src');
    return attr === null ? kDefaultSrc.href : new URL(attr, document.baseURI).href;
  }
  set src(value) { this.setAttribute('src', value); }

  connectedCallback() {
    this.#removed = false;
    // Moved within the document: the instance and its replies carry on.
    if (this.#teardown) {
      clearTimeout(this.#teardown);
      this.#teardown = 0;
      return;
    }
    if (this.#state !== 'idle') return;
    this.#id = nextId++;
    this.#state = 'loading';
    this.#started = false;
    this.#lastError = '';
    this.#exitStatus = undefined;
    live.set(this.#id, this);
    sharedWorker();
    toWorker().push(ToWorker.create, this.#id, this.src);
    // Listeners added right after the element is inserted still hear it.
    const id = this.#id;
    setTimeout(() => this.#id === id && this.#start(), 0);
  }

  disconnectedCallback() {
    if (this.#state === 'idle') return;
    this.#removed = true;
    // A move takes the element out and puts it back in the same task; only
    // an element still out once the task is over has left.
    this.#teardown = setTimeout(() => {
      this.#teardown = 0;
      this.#leave();
    }, 0);
  }

  // postMessage sends |value| to this element's instance and returns at once.
  // The value is copied now, and a value that cannot be copied throws (a
  // DataCloneError, as structuredClone would). Messages posted before the
  // module has loaded wait and go in order; after an error or a crash they
  // are dropped. Posting to an element that was removed from the document
  // throws an InvalidStateError.
  postMessage(value) {
    this.#send(value);
  }

  // request posts |message| like postMessage and returns a promise of its
  // reply: a string, or null for a reply that is not text. The reply is
  // also dispatched as a 'message' event, in order with all others. The
  // promise rejects when the module fails to load, crashes or the element
  // is removed before the reply, and when the message gets no reply at all
  // (a value that is not a string, or one the module could not handle).
  request(message) {
    let seq;
    try {
      if (this.#state === 'failed') throw new Error(`the module did not load: ${this.#lastError}`);
      if (this.#state === 'crashed') throw new Error(this.#lastError);
      seq = this.#send(message);
    } catch (e) {
      return Promise.reject(e);
    }
    return new Promise((resolve, reject) => this.#requests.set(seq, { resolve, reject }));
  }

  #send(value) {
    if (this.#removed) {
      throw new DOMException('the element has been removed from the document', 'InvalidStateError');
    }
    const seq = ++this.#seq;
    // The common case first: a string to a loaded module.
    if (typeof value === 'string' && this.#state === 'loaded') {
      toWorker().push(ToWorker.post, this.#id, seq, Kind.string, value);
      return seq;
    }
    // Values that are not objects are copied once, when the record goes to
    // the worker; objects are copied now, so later changes do not reach it.
    const type = typeof value;
    const plain = value === null || type === 'string' || type === 'number' ||
      type === 'boolean' || type === 'undefined' || type === 'bigint';
    const message = outgoing(plain ? value : structuredClone(value));
    if (this.#state === 'loaded') this.#post(seq, message);
    else if (this.#state === 'loading' || this.#state === 'idle') this.#queue.push({ seq, message });
    return seq;
  }

  #post(seq, { kind, value, transfer }) {
    toWorker().push(ToWorker.post, this.#id, seq, kind, value);
    if (transfer) outboxTransfer.push(transfer);
  }

  #newReady() {
    const ready = {};
    ready.promise = settled(new Promise((resolve, reject) => Object.assign(ready, { resolve, reject })));
    this.#ready = ready;
  }

  // #failAll rejects every request still waiting, and the load's promise
  // while it waits.
  #failAll(error, readyError = error) {
    for (const { reject } of this.#requests.values()) reject(error);
    this.#requests.clear();
    this.#ready.reject(readyError);
  }

  #start() {
    if (this.#started) return;
    this.#started = true;
    this.#readyState = kLoading;
    this.dispatchEvent(new ProgressEvent('loadstart'));
  }

  // #leave ends the element's life with its instance after a removal.
  #leave() {
    const wasLoading = this.#state === 'loading';
    const needStart = !this.#started;
    if (this.#id) {
      if (worker) toWorker().push(ToWorker.destroy, this.#id);
      live.delete(this.#id);
    }
    this.#id = 0;
    this.#state = 'idle';
    this.#queue = [];
    const removed = new DOMException('the element was removed from the document', 'AbortError');
    this.#failAll(removed);
    this.#newReady();
    if (!wasLoading) return;
    if (needStart) {
      this.#readyState = kLoading;
      this.dispatchEvent(new ProgressEvent('loadstart'));
    }
    this.#readyState = kDone;
    this.dispatchEvent(new ProgressEvent('abort'));
    this.dispatchEvent(new ProgressEvent('loadend'));
  }

  // [kReceive] handles the record that starts at |at| in |batch|
  // (records.mjs), in a microtask of its own (see deliverNext).
  [kReceive](op, batch, at) {
    // An element on its way out hears nothing more.
    if (this.#removed) return;
    switch (op) {
      case FromWorker.message: {
        const seq = batch[at + 2];
        const data = batch[at + 3];
        const request = this.#requests.get(seq);
        if (request) this.#requests.delete(seq);
        this.dispatchEvent(new MessageEvent('message', { data }));
        request?.resolve(data);
        break;
      }
      case FromWorker.posted:
        this.#noReply(batch[at + 2], batch[at + 3]);
        break;
      case FromWorker.progress: {
        this.#start();
        const loaded = batch[at + 2];
        const total = batch[at + 3];
        this.#readyState = kInteractive;
        this.dispatchEvent(new ProgressEvent('progress', { lengthComputable: total > 0, loaded, total }));
        break;
      }
      case FromWorker.load: {
        this.#start();
        this.#state = 'loaded';
        this.#readyState = kDone;
        for (const { seq, message } of this.#queue) this.#post(seq, message);
        this.#queue = [];
        this.#ready.resolve(this);
        this.dispatchEvent(new ProgressEvent('load'));
        this.dispatchEvent(new ProgressEvent('loadend'));
        break;
      }
      case FromWorker.error: {
        this.#start();
        if (this.#state !== 'loading') break;
        const reason = batch[at + 2];
        live.delete(this.#id);
        this.#id = 0;
        this.#state = 'failed';
        this.#queue = [];
        this.#readyState = kDone;
        this.#lastError = reason;
        this.#failAll(new Error(`the module did not load: ${reason}`), new Error(reason));
        this.dispatchEvent(new ProgressEvent('error'));
        this.dispatchEvent(new ProgressEvent('loadend'));
        break;
      }
      case FromWorker.crash:
        live.delete(this.#id);
        this.#id = 0;
        this.#state = 'crashed';
        this.#exitStatus = batch[at + 2];
        this.#lastError = batch[at + 3];
        this.#failAll(new Error(this.#lastError));
        this.dispatchEvent(new Event('crash'));
        break;
    }
  }

  // #noReply settles a post that got no reply. A string always gets one, so
  // losing it is worth a word even when nobody waits on it.
  #noReply(seq, reason) {
    const request = this.#requests.get(seq);
    this.#requests.delete(seq);
    if (reason) console.warn(`<tovik-module id="${this.id}">: a message got no reply: ${reason}`);
    request?.reject(new Error(`the message got no reply${reason ? `: ${reason}` : ''}`));
  }
}

if (!customElements.get('tovik-module')) {
  customElements.define('tovik-module', TovikModuleElement);
}
