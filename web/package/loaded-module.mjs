// @ts-check
// loaded-module.mjs -- one compiled module in the element's worker: fetched
// with progress, compiled, started under the loader shipped beside this
// file, and called with its traps caught.
//
// The module's code is always that loader; a src only names the compiled
// .wasm, which is fetched and compiled, never imported. A download that does
// not begin as a .wasm does is dropped at its first bytes, and one whose
// module is of another build is refused before its first call.

import loadTovikWasm from './tovik_wasm.mjs';
import { hasWebAssembly, kNoWebAssembly, startModule } from './wasm.mjs';

/** @typedef {import('./wasm.mjs').ModuleMemory} ModuleMemory */

// ModuleCrashed is thrown by every call into a module once it has trapped.
// The crash is reported (onCrash) before the first one is thrown.
export class ModuleCrashed extends Error {
  /** @param {string} reason */
  constructor(reason) {
    super(reason);
    this.name = 'ModuleCrashed';
  }
}

// Every .wasm begins with these 8 bytes: "\0asm" and version 1.
const kWasmHead = Uint8Array.of(0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00);

// Progress is reported at most once in this many milliseconds, and once
// more when the download is complete: a large module arrives in thousands
// of chunks, each of which would otherwise be an event on the page.
export const kProgressEveryMs = 50;

/**
 * headProblem says why the first bytes of a download cannot begin a module
 * (head holds at least its first 8 bytes, or all of a shorter one), or ''
 * when they can.
 * @param {Uint8Array} head
 */
function headProblem(head) {
  if (head.length < 4 || kWasmHead.subarray(0, 4).some((b, i) => head[i] !== b)) {
    return 'it is not WebAssembly (it does not begin with \\0asm)';
  }
  if (head.length < 8 || kWasmHead.subarray(4).some((b, i) => head[4 + i] !== b)) {
    return 'it is WebAssembly of a version this loader does not know';
  }
  return '';
}

/**
 * srcProblem says why src cannot name a module, or '' when it can.
 * @param {string} src
 */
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

/**
 * joined gives the first length bytes of chunks as one array (the first
 * chunk itself when it holds them all).
 * @param {Uint8Array[]} chunks
 * @param {number} length
 */
function joined(chunks, length) {
  if (chunks.length === 1 && chunks[0].length === length) return chunks[0];
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    if (at === length) break;
    const part = chunk.subarray(0, length - at);
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

/**
 * crashReason turns what a trapped export threw into a readable text.
 * @param {unknown} e
 */
function crashReason(e) {
  if (e instanceof Error) return `the module crashed (${e.name}: ${e.message})`;
  // A C++ exception that left the module arrives as a bare pointer.
  if (typeof e === 'number') return 'the module crashed (an exception left it)';
  return `the module crashed (${String(e)})`;
}

/**
 * LoadedModule is one compiled module. It is also the ModuleMemory of
 * wasm.mjs, its allocator's traps caught as call catches them.
 * @implements {ModuleMemory}
 */
export class LoadedModule {
  /** @type {any} the loader's Module object once ready */
  exports = null;
  /** @type {string} the reason once the module has trapped; '' before */
  crashed = '';
  /** @type {{loaded: number, total: number} | null} the last progress, for late joiners */
  progress = null;

  /**
   * Starts loading the module that src names. onProgress hears each piece
   * of it that arrives; onCrash hears the module trap, once.
   * @param {string} src
   * @param {{onProgress(loaded: number, total: number): void, onCrash(reason: string): void}} listeners
   */
  constructor(src, listeners) {
    this.src = src;
    this.listeners = listeners;
    /** @type {Promise<void>} settles once the module is ready or has failed to load */
    this.ready = this.#load();
  }

  async #load() {
    if (!hasWebAssembly) throw new Error(kNoWebAssembly);
    const problem = srcProblem(this.src);
    if (problem) throw new Error(problem);
    const response = await fetch(this.src).catch((e) => {
      throw new Error(`could not fetch ${this.src}: ${e.message}`);
    });
    if (!response.ok || !response.body) {
      throw new Error(`could not fetch ${this.src}: HTTP ${response.status} ${response.statusText}`.trim());
    }
    /** @param {string} why */
    const unusableFor = (why) => new Error(`${this.src} is not a usable module: ${why}`);
    const total = Number(response.headers.get('Content-Length')) || 0;
    const chunks = [];
    let loaded = 0;
    let headChecked = false;
    let lastReport = -Infinity;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      loaded += value.length;
      if (!headChecked && loaded >= kWasmHead.length) {
        headChecked = true;
        const why = headProblem(joined(chunks, kWasmHead.length));
        if (why) {
          // The rest is not worth downloading: an HTML page served for a
          // missing file, say, however long.
          reader.cancel().catch(() => {});
          throw unusableFor(why);
        }
      }
      const now = performance.now();
      if (now - lastReport >= kProgressEveryMs) {
        lastReport = now;
        this.#progress(loaded, total);
      }
    }
    if (!headChecked) {
      const why = headProblem(joined(chunks, loaded));
      if (why) throw unusableFor(why);
    }
    // Every successful download reports its full size once it is complete.
    if (this.progress?.loaded !== loaded) this.#progress(loaded, total);
    const wasm = joined(chunks, loaded);

    /** @param {Error} e */
    const unusable = (e) => unusableFor(e.message);
    const compiled = await WebAssembly.compile(wasm).catch((e) => {
      throw unusable(e);
    });
    this.exports = await startModule(loadTovikWasm, compiled, {
      markerExport: '_tovik_web_abi',
      unusable,
      foreign: (detail) => new Error(`${this.src} was built for another version of tovik: ${detail}`),
    });
  }

  /**
   * @param {number} loaded
   * @param {number} total
   */
  #progress(loaded, total) {
    this.progress = { loaded, total };
    this.listeners.onProgress(loaded, total);
  }

  /**
   * call runs the export name (a C function of web/bridge/bridge.h, or the
   * allocator) with up to three arguments. A trap takes the whole module
   * down with every instance in it, as a crashed process would: it is
   * reported, and this call and every later one throw ModuleCrashed.
   * @param {string} name
   * @param {number} [a]
   * @param {number} [b]
   * @param {number} [c]
   * @returns {number}
   */
  call(name, a, b, c) {
    if (this.crashed) throw new ModuleCrashed(this.crashed);
    try {
      return this.exports[name](a, b, c);
    } catch (e) {
      this.crashed = crashReason(e);
      this.listeners.onCrash(this.crashed);
      throw new ModuleCrashed(this.crashed);
    }
  }

  /** @param {number} size */
  _malloc(size) {
    return this.call('_malloc', size);
  }

  /** @param {number} at */
  _free(at) {
    this.call('_free', at);
  }

  // HEAPU8 is the module's memory as bytes, a new array once it grows.
  /** @returns {Uint8Array} */
  get HEAPU8() {
    return this.exports.HEAPU8;
  }
}
