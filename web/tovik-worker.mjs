// tovik-worker.mjs -- runs the module for every <tovik-module> element of a
// page, away from the page's own thread, so a long message never freezes it.
//
// Talks to tovik.mjs in small records, each naming the element by its id:
//   page -> worker: {op: 'create', id, src}, {op: 'post', id, value},
//                   {op: 'destroy', id}
//   worker -> page: {op: 'progress', id, loaded, total}, {op: 'load', id},
//                   {op: 'error', id, reason}, {op: 'message', id, data},
//                   {op: 'crash', id, exitStatus, reason}
// One compiled module is loaded per distinct src and shared by the elements
// that name it; each element gets an instance of its own inside it.

const kExitStatusCrash = -1;

// Tags of the byte form the module reads (web/wire_value.h).
const Tag = Object.freeze({
  undefined: 0, null: 1, false: 2, true: 3, int32: 4, double: 5,
  string: 6, array: 7, dictionary: 8, arrayBuffer: 9,
});

const modules = new Map();   // src -> LoadedModule
const elements = new Map();  // element id -> {module, instance, aborted}

const send = (record) => self.postMessage(record);

// WireWriter builds the byte form of one page value.
class WireWriter {
  #bytes = new Uint8Array(256);
  #view = new DataView(this.#bytes.buffer);
  #length = 0;
  #encoder = new TextEncoder();

  #reserve(n) {
    if (this.#length + n <= this.#bytes.length) return;
    let size = this.#bytes.length * 2;
    while (size < this.#length + n) size *= 2;
    const bigger = new Uint8Array(size);
    bigger.set(this.#bytes.subarray(0, this.#length));
    this.#bytes = bigger;
    this.#view = new DataView(bigger.buffer);
  }

  #tag(tag) {
    this.#reserve(1);
    this.#bytes[this.#length++] = tag;
  }

  #u32(n) {
    this.#reserve(4);
    this.#view.setUint32(this.#length, n, true);
    this.#length += 4;
  }

  #raw(bytes) {
    this.#u32(bytes.length);
    this.#reserve(bytes.length);
    this.#bytes.set(bytes, this.#length);
    this.#length += bytes.length;
  }

  #text(s) {
    // UTF-8 takes at most three bytes per UTF-16 unit.
    this.#reserve(4 + s.length * 3);
    const at = this.#length;
    this.#length += 4;
    const { written } = this.#encoder.encodeInto(s, this.#bytes.subarray(this.#length));
    this.#view.setUint32(at, written, true);
    this.#length += written;
  }

  value(v, seen = new Set()) {
    switch (typeof v) {
      case 'undefined': return this.#tag(Tag.undefined);
      case 'boolean': return this.#tag(v ? Tag.true : Tag.false);
      case 'string': this.#tag(Tag.string); return this.#text(v);
      case 'number':
        if (Number.isInteger(v) && v >= -0x80000000 && v <= 0x7fffffff && !Object.is(v, -0)) {
          this.#tag(Tag.int32);
          this.#reserve(4);
          this.#view.setInt32(this.#length, v, true);
          this.#length += 4;
        } else {
          this.#tag(Tag.double);
          this.#reserve(8);
          this.#view.setFloat64(this.#length, v, true);
          this.#length += 8;
        }
        return;
    }
    if (v === null || typeof v !== 'object') return this.#tag(Tag.null);
    if (v instanceof ArrayBuffer) {
      this.#tag(Tag.arrayBuffer);
      return this.#raw(new Uint8Array(v));
    }
    if (ArrayBuffer.isView(v)) {
      this.#tag(Tag.arrayBuffer);
      return this.#raw(new Uint8Array(v.buffer, v.byteOffset, v.byteLength));
    }
    // A value that contains itself has no end; its inner reference is sent
    // as null.
    if (seen.has(v)) return this.#tag(Tag.null);
    seen.add(v);
    if (Array.isArray(v)) {
      this.#tag(Tag.array);
      this.#u32(v.length);
      for (const item of v) this.value(item, seen);
    } else {
      const keys = Object.keys(v);
      this.#tag(Tag.dictionary);
      this.#u32(keys.length);
      for (const key of keys) {
        this.#text(key);
        this.value(v[key], seen);
      }
    }
    seen.delete(v);
  }

  bytes() { return this.#bytes.subarray(0, this.#length); }
}

// LoadedModule is one compiled module and its instances.
class LoadedModule {
  constructor(src) {
    this.src = src;
    this.exports = null;   // the loader's Module object once ready
    this.crashed = null;   // reason once the module has trapped
    this.progress = null;  // last {loaded, total}, for late joiners
    this.waiting = new Set();  // element ids to tell about progress
    this.ready = this.#load();
  }

  async #load() {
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

    // The loader sits beside the module under the same name.
    const loaderUrl = this.src.replace(/\.wasm(?=$|[?#])/, '.mjs');
    let factory;
    try {
      factory = (await import(loaderUrl)).default;
    } catch (e) {
      throw new Error(`could not load ${loaderUrl}: ${e.message}`);
    }
    const src = this.src;
    let instantiated;
    const compiled = new Promise((resolve, reject) => { instantiated = { resolve, reject }; });
    const ready = factory({
      print() {},
      printErr() {},
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((result) => {
          receive(result.instance, result.module);
          instantiated.resolve();
        }, (e) => instantiated.reject(new Error(`${src} is not a usable module: ${e.message}`)));
        return {};
      },
    });
    await compiled;
    this.exports = await ready;
  }

  #progress(loaded, total) {
    this.progress = { loaded, total };
    for (const id of this.waiting) send({ op: 'progress', id, loaded, total });
  }

  // call runs one export; a trap takes the whole module down with every
  // instance in it, as a crashed process would.
  call(name, ...args) {
    try {
      return this.exports[name](...args);
    } catch (e) {
      this.crashed = e instanceof Error ? e.message : String(e);
      for (const [id, entry] of elements) {
        if (entry.module !== this) continue;
        elements.delete(id);
        send({ op: 'crash', id, exitStatus: kExitStatusCrash, reason: this.crashed });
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
  if (m.progress) send({ op: 'progress', id, ...m.progress });
  try {
    await m.ready;
  } catch (e) {
    m.waiting.delete(id);
    if (elements.get(id) === entry) {
      elements.delete(id);
      send({ op: 'error', id, reason: e.message });
    }
    return;
  }
  m.waiting.delete(id);
  if (entry.aborted || elements.get(id) !== entry) return;
  if (m.crashed) {
    elements.delete(id);
    send({ op: 'crash', id, exitStatus: kExitStatusCrash, reason: m.crashed });
    return;
  }
  entry.instance = m.call('_tovik_web_create');
  if (m.crashed) return;
  if (!entry.instance) {
    elements.delete(id);
    send({ op: 'error', id, reason: 'the module refused to make an instance' });
    return;
  }
  send({ op: 'load', id });
}

function post(id, value) {
  const entry = elements.get(id);
  if (!entry || !entry.instance) return;
  const m = entry.module;
  const writer = new WireWriter();
  writer.value(value);
  const bytes = writer.bytes();
  const at = m.call('_malloc', Math.max(bytes.length, 1));
  if (m.crashed) return;
  if (!at) return;  // out of memory: the message is dropped, as the module would
  m.exports.HEAPU8.set(bytes, at);
  m.call('_tovik_web_post', entry.instance, at, bytes.length);
  if (m.crashed) return;
  m.call('_free', at);
  const decoder = new TextDecoder();
  for (;;) {
    const kind = m.call('_tovik_web_take_reply', entry.instance);
    if (m.crashed || kind === undefined || kind < 0) return;
    if (kind === 0) {
      send({ op: 'message', id, data: null });
      continue;
    }
    const data = m.call('_tovik_web_reply_data');
    const size = m.call('_tovik_web_reply_size');
    if (m.crashed) return;
    send({ op: 'message', id, data: decoder.decode(m.exports.HEAPU8.subarray(data, data + size)) });
  }
}

function destroy(id) {
  const entry = elements.get(id);
  if (!entry) return;
  entry.aborted = true;
  elements.delete(id);
  entry.module.waiting.delete(id);
  if (entry.instance && !entry.module.crashed) entry.module.call('_tovik_web_destroy', entry.instance);
}

self.onmessage = ({ data: record }) => {
  switch (record.op) {
    case 'create': create(record.id, record.src); break;
    case 'post': post(record.id, record.value); break;
    case 'destroy': destroy(record.id); break;
  }
};
