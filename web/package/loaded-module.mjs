// @ts-check
// loaded-module.mjs -- one compiled module in the element's worker: fetched
// with progress, compiled, started under the loader shipped beside this
// file, and called with its traps caught.
//
// The module's code is always that loader; a src only names the compiled
// .wasm, which is fetched and compiled, never imported.

import loadTovikWasm from './tovik_wasm.mjs';
import { startModule } from './wasm.mjs';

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
    const problem = srcProblem(this.src);
    if (problem) throw new Error(problem);
    const response = await fetch(this.src).catch((e) => {
      throw new Error(`could not fetch ${this.src}: ${e.message}`);
    });
    if (!response.ok || !response.body) {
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

    /** @param {Error} e */
    const unusable = (e) => new Error(`${this.src} is not a usable module: ${e.message}`);
    const compiled = await WebAssembly.compile(wasm).catch((e) => {
      throw unusable(e);
    });
    this.exports = await startModule(loadTovikWasm, compiled, unusable);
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
