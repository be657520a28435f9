// tovik.mjs -- the <tovik-module> element. Importing this file defines it.
//
//   <tovik-module id="m"></tovik-module>
//   m.addEventListener('message', (e) => console.log(e.data));
//   m.postMessage('encrypt|hello');
//
// Each element gets an instance of the module of its own; the module runs in
// one Worker shared by all elements of the page. Replies arrive as 'message'
// events on the element that asked, one task each, in the order asked.
// Lifecycle events: loadstart, progress, then load, error or abort, then
// loadend; crash if the module traps later. None of them bubbles.

const kWorkerUrl = new URL('./tovik-worker.mjs', import.meta.url);
const kDefaultSrc = new URL('./tovik_wasm.wasm', import.meta.url);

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

function sharedWorker() {
  if (worker) return worker;
  worker = new Worker(kWorkerUrl, { type: 'module' });
  worker.onmessage = ({ data: record }) => live.get(record.id)?.[kReceive](record);
  // A worker that cannot start fails every element that waits on it.
  worker.onerror = (event) => {
    event.preventDefault();
    const reason = `could not start the module's worker (${kWorkerUrl})`;
    for (const element of [...live.values()]) element[kReceive]({ op: 'error', reason });
    worker = null;
  };
  return worker;
}

export class TovikModuleElement extends HTMLElement {
  #id = 0;              // this load's id with the worker; 0 when none
  #state = 'idle';      // idle, loading, loaded, failed, crashed
  #readyState = undefined;
  #lastError = '';
  #exitStatus = undefined;
  #queue = [];          // messages posted before the module loaded
  #started = false;     // loadstart fired for the current load

  // readyState is undefined before loading starts, 1 while the module is
  // fetched, 3 once bytes arrive, 4 when the load has ended either way.
  get readyState() { return this.#readyState; }
  // lastError holds a readable reason after 'error' or 'crash'.
  get lastError() { return this.#lastError; }
  // exitStatus is set when the module crashes: -1 for a trap.
  get exitStatus() { return this.#exitStatus; }

  get src() {
    const attr = this.getAttribute('src');
    return attr === null ? kDefaultSrc.href : new URL(attr, document.baseURI).href;
  }
  set src(value) { this.setAttribute('src', value); }

  connectedCallback() {
    if (this.#state !== 'idle') return;
    this.#id = nextId++;
    this.#state = 'loading';
    this.#started = false;
    this.#lastError = '';
    this.#exitStatus = undefined;
    live.set(this.#id, this);
    sharedWorker().postMessage({ op: 'create', id: this.#id, src: this.src });
    // Listeners added right after the element is inserted still hear it.
    const id = this.#id;
    setTimeout(() => this.#id === id && this.#start(), 0);
  }

  disconnectedCallback() {
    if (this.#state === 'idle') return;
    const wasLoading = this.#state === 'loading';
    const needStart = !this.#started;
    this.#end();
    if (!wasLoading) return;
    // The events go out as a task, not inside the removal itself.
    setTimeout(() => {
      if (needStart) {
        this.#readyState = kLoading;
        this.dispatchEvent(new ProgressEvent('loadstart'));
      }
      this.#readyState = kDone;
      this.dispatchEvent(new ProgressEvent('abort'));
      this.dispatchEvent(new ProgressEvent('loadend'));
    }, 0);
  }

  // postMessage sends |value| to this element's instance and returns at once.
  // The value is copied now; messages posted before the module has loaded
  // wait and go in order. After an error or a crash they are dropped.
  postMessage(value) {
    const copy = structuredClone(value);
    if (this.#state === 'loaded') {
      worker.postMessage({ op: 'post', id: this.#id, value: copy });
    } else if (this.#state === 'loading' || this.#state === 'idle') {
      this.#queue.push(copy);
    }
  }

  #start() {
    if (this.#started) return;
    this.#started = true;
    this.#readyState = kLoading;
    this.dispatchEvent(new ProgressEvent('loadstart'));
  }

  #end() {
    if (this.#id) {
      worker?.postMessage({ op: 'destroy', id: this.#id });
      live.delete(this.#id);
    }
    this.#id = 0;
    this.#state = 'idle';
    this.#queue = [];
  }

  // [kReceive] handles one record from the worker; each arrives as its own
  // task, so events go out as tasks too.
  [kReceive](record) {
    if (record.op !== 'message' && record.op !== 'crash') this.#start();
    switch (record.op) {
      case 'progress':
        this.#readyState = kInteractive;
        this.dispatchEvent(new ProgressEvent('progress', {
          lengthComputable: record.total > 0, loaded: record.loaded, total: record.total,
        }));
        break;
      case 'load': {
        this.#state = 'loaded';
        this.#readyState = kDone;
        for (const value of this.#queue) worker.postMessage({ op: 'post', id: this.#id, value });
        this.#queue = [];
        this.dispatchEvent(new ProgressEvent('load'));
        this.dispatchEvent(new ProgressEvent('loadend'));
        break;
      }
      case 'error':
        if (this.#state !== 'loading') break;
        live.delete(this.#id);
        this.#id = 0;
        this.#state = 'failed';
        this.#queue = [];
        this.#readyState = kDone;
        this.#lastError = record.reason;
        this.dispatchEvent(new ProgressEvent('error'));
        this.dispatchEvent(new ProgressEvent('loadend'));
        break;
      case 'message':
        this.dispatchEvent(new MessageEvent('message', { data: record.data }));
        break;
      case 'crash':
        live.delete(this.#id);
        this.#id = 0;
        this.#state = 'crashed';
        this.#exitStatus = record.exitStatus;
        this.#lastError = record.reason;
        this.dispatchEvent(new Event('crash'));
        break;
    }
  }
}

if (!customElements.get('tovik-module')) {
  customElements.define('tovik-module', TovikModuleElement);
}
