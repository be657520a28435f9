// @ts-check
// tovik.mjs -- the <tovik-module> element. Importing this file defines it.
//
//   <tovik-module id="m"></tovik-module>
//   m.addEventListener('message', (e) => console.log(e.data));
//   m.postMessage('encrypt|hello');
//   const reply = await m.request('getip');
//
// Each element gets an instance of the module of its own, in a Worker of
// its own (channel.mjs), so that no element waits behind another's long
// message, and the worker ends when the element leaves the page. Replies
// arrive as 'message' events on the element that asked, one event each, in
// the order asked; microtasks queued while one reply is handled run before
// the next. Lifecycle events: loadstart, progress, then load, error or
// abort, then loadend; crash if the module traps later. None of them
// bubbles.

import { Link, outgoing } from './channel.mjs';
import { FromWorker, Kind } from './records.mjs';
import { hasSimd128 } from './wasm.mjs';

// Where the engine runs SIMD128 (wasm.mjs), the element loads the build
// whose codec uses it, elsewhere the scalar one.
// Each file is named in a literal of its own, where bundlers look for it.
const kScalarSrc = new URL('./tovik_wasm.wasm', import.meta.url);
const kSimdSrc = new URL('./tovik_wasm_simd.wasm', import.meta.url);
const kDefaultSrc = hasSimd128 ? kSimdSrc : kScalarSrc;

// exitStatus of a module that trapped.
const kExitStatusCrash = -1;

// readyState values.
const kLoading = 1;
const kInteractive = 3;
const kDone = 4;

// Long replies come as their UTF-8 bytes (records.mjs), which the host has
// already checked.
const replyDecoder = new TextDecoder();

/**
 * settled marks promise as looked after, so a rejection nobody awaits is
 * not reported as unhandled; awaiting it still sees the rejection.
 * @template T
 * @param {Promise<T>} promise
 */
function settled(promise) {
  promise.catch(() => {});
  return promise;
}

/** @typedef {import('./channel.mjs').Outgoing} Outgoing */
/** @typedef {{resolve(reply: string | null): void, reject(e: Error): void}} Pending */
/** @typedef {import('./records.mjs').BatchRecord} BatchRecord */

// Where there is no DOM (a server rendering the page), importing this file
// defines nothing and throws nothing: the class stands on an empty base and
// is registered only where custom elements exist.
const ElementBase = typeof HTMLElement === 'undefined' ? /** @type {typeof HTMLElement} */ (class {}) : HTMLElement;

/**
 * The element's life is one state, #state:
 *
 *   idle      made, never in a document yet; posts wait, and requests
 *             reject unless it is put in one within the task
 *   starting  inserted: the worker loads the module; posts wait; loadstart
 *             fires in a task of its own, or with the first word back
 *   loading   loadstart has fired; posts wait
 *   loaded    the module answers posts
 *   failed    the module did not load (lastError); posts are dropped
 *   crashed   the module trapped (lastError, exitStatus); posts are dropped
 *   removed   taken out of the document and torn down; posts throw
 *
 *   idle, removed       -- inserted -->     starting
 *   starting .. crashed -- src changed -->  removed, then starting
 *   starting            -- loadstart -->    loading
 *   starting, loading   -- load -->         loaded
 *   starting, loading   -- error -->        failed
 *   any load            -- crash -->        crashed
 *   loaded              -- worker fails --> crashed
 *   any but idle        -- left -->         removed
 *
 * An element taken out of the document is "left" only once it is still out
 * at the end of the task (#teardown is the timer that waits for that): a
 * move takes it out and puts it back in the same task, and the instance
 * and its replies carry on. Replies that arrive while it is out are held
 * and handed over once it is back. Leaving, failing, crashing and a new
 * src all end the load through #detach, which ends its worker.
 */
export class TovikModuleElement extends ElementBase {
  /** @type {'idle' | 'starting' | 'loading' | 'loaded' | 'failed' | 'crashed' | 'removed'} */
  #state = 'idle';
  /** @type {Link | null} the current load's link to its worker */
  #link = null;
  #loadSrc = ''; // what the current load runs
  #teardown = 0; // the timer that ends the load once the element has left
  #idleCheck = 0; // the timer that fails requests to an element never inserted
  /** @type {BatchRecord[] | null} records that came while the element was out */
  #held = null;
  #replaying = false; // #replay is queued
  /** @type {1 | 3 | 4 | undefined} */
  #readyState = undefined;
  #lastError = '';
  /** @type {number | undefined} */
  #exitStatus = undefined;
  /** @type {{seq: number, message: Outgoing}[]} messages posted before the module loaded */
  #queue = [];
  #seq = 0; // numbers this element's posts
  /** @type {Map<number, Pending>} seq -> its request() */
  #requests = new Map();
  /** @type {{promise: Promise<TovikModuleElement>, resolve(element: TovikModuleElement): void, reject(e: Error): void}} */
  #ready = TovikModuleElement.#newReady();
  #receive = (/** @type {BatchRecord} */ record) => this.#receiveRecord(record);

  static get observedAttributes() {
    return ['src'];
  }

  constructor() {
    super();
    // A page may set properties on the element before the element is
    // defined (a classic script runs before a module script does): they
    // became the element's own and would hide the accessors. Take them
    // through the accessors instead.
    const self = /** @type {any} */ (this);
    for (const [name, accessor] of kAccessors) {
      if (!Object.hasOwn(this, name)) continue;
      const value = self[name];
      delete self[name];
      if (accessor.set) self[name] = value;
    }
  }

  // readyState is undefined before loading starts, 1 while the module is
  // fetched, 3 once bytes arrive, 4 when the load has ended either way.
  get readyState() {
    return this.#readyState;
  }
  // lastError holds a readable reason after 'error' or 'crash'.
  get lastError() {
    return this.#lastError;
  }
  // exitStatus is set when the module crashes: -1 for a trap.
  get exitStatus() {
    return this.#exitStatus;
  }
  // ready settles with the current load: it resolves to the element once the
  // module has loaded, and rejects with an Error whose message is lastError
  // when the load fails (an AbortError when the element is removed first or
  // src changes). Putting a removed element back, or a new src, starts a new
  // load with a new promise.
  get ready() {
    return this.#ready.promise;
  }

  // src is what the element runs: setting it on an element in the page ends
  // the current load (an abort while loading) and starts a new one.
  get src() {
    const attr = this.getAttribute('src');
    return attr === null ? kDefaultSrc.href : new URL(attr, document.baseURI).href;
  }
  set src(value) {
    this.setAttribute('src', value);
  }

  connectedCallback() {
    // Moved within the document: the instance and its replies carry on,
    // unless src changed while it was out.
    if (this.#teardown) {
      clearTimeout(this.#teardown);
      this.#teardown = 0;
      if (this.src !== this.#loadSrc) this.#reload();
      else if (this.#held && !this.#replaying) {
        this.#replaying = true;
        queueMicrotask(this.#replay);
      }
      return;
    }
    if (this.#state !== 'idle' && this.#state !== 'removed') return;
    this.#begin();
  }

  attributeChangedCallback() {
    // Only src is observed. An element out of the page loads what src then
    // says once it is back.
    if (this.#teardown || this.#state === 'idle' || this.#state === 'removed') return;
    if (this.src !== this.#loadSrc) this.#reload();
  }

  disconnectedCallback() {
    if (this.#state === 'idle' || this.#state === 'removed') return;
    this.#teardown = setTimeout(() => {
      this.#teardown = 0;
      this.#leave();
    }, 0);
  }

  /**
   * postMessage sends value to this element's instance and returns at once.
   * The value is copied now, and a value that cannot be copied throws (a
   * DataCloneError, as structuredClone would). Messages posted before the
   * module has loaded wait and go in order, those posted before the element
   * is first put in a document included; after an error or a crash they
   * are dropped. Posting to an element that was removed from the document
   * throws an InvalidStateError.
   * @param {unknown} value
   */
  postMessage(value) {
    this.#send(value);
  }

  /**
   * request posts message like postMessage and returns a promise of its
   * reply: a string, or null for a reply that is not text. The reply is
   * also dispatched as a 'message' event, in order with all others. The
   * promise rejects when the module fails to load, crashes or the element
   * is removed before the reply, and when the message gets no reply at all
   * (a value that is not a string, or one the module could not handle).
   * An element that is not in a document has no module to answer: a request
   * rejects with an InvalidStateError, and its message is not sent, unless
   * the element is put in a document in the same task.
   * @param {unknown} message
   * @returns {Promise<string | null>}
   */
  request(message) {
    /** @type {number} */
    let seq;
    try {
      if (this.#state === 'failed') throw new Error(`the module did not load: ${this.#lastError}`);
      if (this.#state === 'crashed') throw new Error(this.#lastError);
      seq = this.#send(message);
    } catch (e) {
      return Promise.reject(e);
    }
    if (this.#state === 'idle' && !this.#idleCheck) this.#idleCheck = setTimeout(this.#failIdleRequests, 0);
    return new Promise((resolve, reject) => this.#requests.set(seq, { resolve, reject }));
  }

  /** @param {unknown} value */
  #send(value) {
    if (this.#teardown || this.#state === 'removed') {
      throw new DOMException('the element has been removed from the document', 'InvalidStateError');
    }
    const seq = ++this.#seq;
    // The common case first: a string to a loaded module.
    if (typeof value === 'string' && this.#state === 'loaded') {
      /** @type {Link} */ (this.#link).post(seq, Kind.string, value);
      return seq;
    }
    // Values that are not objects are copied once, when the record goes to
    // the worker; objects are copied now, so later changes do not reach it.
    const type = typeof value;
    const plain =
      value === null ||
      type === 'string' ||
      type === 'number' ||
      type === 'boolean' ||
      type === 'undefined' ||
      type === 'bigint';
    const message = outgoing(plain ? value : structuredClone(value));
    if (this.#state === 'loaded')
      /** @type {Link} */ (this.#link).post(seq, message.kind, message.value, message.transfer);
    else if (this.#state !== 'failed' && this.#state !== 'crashed') this.#queue.push({ seq, message });
    return seq;
  }

  static #newReady() {
    /** @type {any} */
    const ready = {};
    ready.promise = settled(new Promise((resolve, reject) => Object.assign(ready, { resolve, reject })));
    return ready;
  }

  // #failIdleRequests rejects the requests made of an element that was not
  // put in a document by the end of the task, and withdraws their messages.
  #failIdleRequests = () => {
    this.#idleCheck = 0;
    if (this.#state !== 'idle') return;
    const requests = this.#requests;
    this.#queue = this.#queue.filter(({ seq }) => !requests.has(seq));
    this.#requests = new Map();
    const error = new DOMException('the element is not in a document, so no module can answer', 'InvalidStateError');
    for (const { reject } of requests.values()) reject(error);
  };

  // #begin starts a load of the module src names, in a worker of its own.
  #begin() {
    this.#state = 'starting';
    this.#lastError = '';
    this.#exitStatus = undefined;
    this.#loadSrc = this.src;
    const link = new Link(this.#loadSrc, this.#receive);
    this.#link = link;
    // Listeners added right after the element is inserted still hear it.
    setTimeout(() => this.#link === link && this.#start(), 0);
  }

  // #reload ends the current load for a new src and starts the next.
  #reload() {
    this.#end(new DOMException('src changed, so the module was replaced', 'AbortError'));
    // Unless the abort's listeners took the element out, or started it anew.
    if (this.isConnected && this.#state === 'removed') this.#begin();
  }

  // #replay hands over, one microtask each, the records held while the
  // element was out of the document; more that come meanwhile queue behind.
  #replay = () => {
    const held = this.#held;
    if (this.#teardown || !held) {
      this.#replaying = false;
      return;
    }
    const record = /** @type {BatchRecord} */ (held.shift());
    if (held.length === 0) {
      this.#held = null;
      this.#replaying = false;
    } else queueMicrotask(this.#replay);
    this.#handle(record);
  };

  // #start fires loadstart for the current load, once.
  #start() {
    if (this.#state !== 'starting') return;
    this.#state = 'loading';
    this.#readyState = kLoading;
    this.dispatchEvent(new ProgressEvent('loadstart'));
  }

  /**
   * #detach ends the current load in state next: its worker ends, messages
   * and records still waiting are dropped, and every request still waiting
   * rejects with error, as does the load's promise (with readyError) while
   * it waits.
   * @param {'failed' | 'crashed' | 'removed'} next
   * @param {Error} error
   * @param {Error} [readyError]
   */
  #detach(next, error, readyError = error) {
    this.#link?.close();
    this.#link = null;
    this.#state = next;
    this.#queue = [];
    this.#held = null;
    for (const { reject } of this.#requests.values()) reject(error);
    this.#requests.clear();
    this.#ready.reject(readyError);
  }

  // #leave ends the element's life with its instance after a removal.
  #leave() {
    this.#end(new DOMException('the element was removed from the document', 'AbortError'));
  }

  /**
   * #end ends the current load with its instance: a load still under way
   * is aborted. The next load gets a new ready promise.
   * @param {DOMException} error
   */
  #end(error) {
    const was = this.#state;
    this.#detach('removed', error);
    this.#ready = TovikModuleElement.#newReady();
    if (was !== 'starting' && was !== 'loading') return;
    if (was === 'starting') {
      this.#readyState = kLoading;
      this.dispatchEvent(new ProgressEvent('loadstart'));
    }
    this.#readyState = kDone;
    this.dispatchEvent(new ProgressEvent('abort'));
    this.dispatchEvent(new ProgressEvent('loadend'));
  }

  /**
   * #receiveRecord takes one record from the worker (records.mjs), in a
   * microtask of its own (see channel.mjs). While the element is out of the
   * document, and until what came then is handed over, records wait.
   * @param {BatchRecord} record
   */
  #receiveRecord(record) {
    if (this.#state === 'removed') return;
    if (this.#teardown || this.#held) (this.#held ??= []).push(record);
    else this.#handle(record);
  }

  /**
   * #handle acts on one record from the worker.
   * @param {BatchRecord} record
   */
  #handle(record) {
    switch (record.op) {
      case FromWorker.message: {
        const data = record.data instanceof Uint8Array ? replyDecoder.decode(record.data) : record.data;
        const request = this.#requests.get(record.seq);
        if (request) this.#requests.delete(record.seq);
        this.dispatchEvent(new MessageEvent('message', { data }));
        request?.resolve(data);
        break;
      }
      case FromWorker.posted:
        this.#noReply(record.seq, record.reason);
        break;
      case FromWorker.progress: {
        this.#start();
        const { loaded, total } = record;
        this.#readyState = kInteractive;
        this.dispatchEvent(new ProgressEvent('progress', { lengthComputable: total > 0, loaded, total }));
        break;
      }
      case FromWorker.load: {
        this.#start();
        this.#state = 'loaded';
        this.#readyState = kDone;
        const link = /** @type {Link} */ (this.#link);
        for (const { seq, message } of this.#queue) link.post(seq, message.kind, message.value, message.transfer);
        this.#queue = [];
        this.#ready.resolve(this);
        this.dispatchEvent(new ProgressEvent('load'));
        this.dispatchEvent(new ProgressEvent('loadend'));
        break;
      }
      case FromWorker.error: {
        // A worker that fails once the module has loaded takes the instance
        // with it.
        if (this.#state === 'loaded') {
          this.#crash(kExitStatusCrash, record.reason);
          break;
        }
        this.#start();
        if (this.#state !== 'loading') break;
        this.#readyState = kDone;
        this.#lastError = record.reason;
        this.#detach('failed', new Error(`the module did not load: ${record.reason}`), new Error(record.reason));
        this.dispatchEvent(new ProgressEvent('error'));
        this.dispatchEvent(new ProgressEvent('loadend'));
        break;
      }
      case FromWorker.crash:
        this.#crash(record.exitStatus, record.reason);
        break;
    }
  }

  // #name names the element in a console message: by its id, else by its
  // src, else by its place among the document's elements.
  #name() {
    if (this.id) return `<tovik-module id="${this.id}">`;
    const src = this.getAttribute('src');
    if (src !== null) return `<tovik-module src="${src}">`;
    const at = Array.prototype.indexOf.call(document.getElementsByTagName('tovik-module'), this);
    return at < 0 ? '<tovik-module>' : `<tovik-module> (no id, number ${at + 1} in the document)`;
  }

  /**
   * @param {number} exitStatus
   * @param {string} reason
   */
  #crash(exitStatus, reason) {
    this.#exitStatus = exitStatus;
    this.#lastError = reason;
    this.#detach('crashed', new Error(reason));
    this.dispatchEvent(new Event('crash'));
  }

  /**
   * #noReply settles a post that got no reply. A string always gets one, so
   * losing it is worth a word even when nobody waits on it.
   * @param {number} seq
   * @param {string} reason
   */
  #noReply(seq, reason) {
    const request = this.#requests.get(seq);
    this.#requests.delete(seq);
    if (reason) console.warn(`${this.#name()}: a message got no reply: ${reason}`);
    request?.reject(new Error(`the message got no reply${reason ? `: ${reason}` : ''}`));
  }
}

// The accessors a property set before the element was defined may hide.
const kAccessors = Object.entries(Object.getOwnPropertyDescriptors(TovikModuleElement.prototype)).filter(
  ([, d]) => d.get,
);

if (typeof customElements !== 'undefined' && !customElements.get('tovik-module')) {
  customElements.define('tovik-module', TovikModuleElement);
}
