// @ts-check
// wasm.mjs -- what the element's worker and codec.mjs share in running their
// WebAssembly: whether this engine runs it at all, and SIMD128, which
// decides between the two builds of each .wasm shipped in this package, how
// a compiled module is started under its loader and checked to be of the
// loader's own build, and how a text is placed in its memory.
//
// Importing it never touches WebAssembly where there is none (switched off,
// or an engine without a JIT): loading a module then fails with
// kNoWebAssembly instead.

// The smallest module that uses SIMD128: a function returning a v128 made by
// i8x16.splat and i8x16.popcnt.
// prettier-ignore
const kSimdProbe = Uint8Array.of(
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,
  0x03, 0x02, 0x01, 0x00, 0x0a, 0x0a, 0x01, 0x08, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0xfd, 0x62, 0x0b);

export const hasWebAssembly = typeof WebAssembly === 'object' && WebAssembly !== null;
export const hasSimd128 = hasWebAssembly && WebAssembly.validate(kSimdProbe);
export const kNoWebAssembly = 'WebAssembly is not available in this browser';

/**
 * What a loaded module offers for placing bytes in its memory: its
 * allocator and its memory as bytes (a new array once the memory grows).
 * @typedef {{_malloc: (size: number) => number, _free: (at: number) => void, readonly HEAPU8: Uint8Array}} ModuleMemory
 */

/**
 * markerText reads a build marker (web/CMakeLists.txt) for a message.
 * @param {unknown} marker
 */
function markerText(marker) {
  if (typeof marker !== 'number' || !Number.isInteger(marker) || marker <= 0) return `marker ${String(marker)}`;
  const kind = ['', 'element module', 'codec'][Math.floor(marker / 1e8)];
  if (!kind) return `marker ${marker}`;
  const revision = marker % 100;
  const version = Math.floor(marker / 100) % 1e6;
  const [major, minor, patch] = [Math.floor(version / 1e4), Math.floor(version / 100) % 100, version % 100];
  return `the ${kind} of ${major}.${minor}.${patch}, revision ${revision}`;
}

/**
 * startModule runs a loader's factory on the WebAssembly.Module compiled
 * and resolves to the loaded module's object, once the module has reported
 * the build marker the loader expects through the export markerExport.
 * When instantiating fails, it rejects with unusable(error): the loader
 * itself would wait forever. A module the loader cannot take (its imports
 * or exports are not the ones this loader was built with) or whose marker
 * is another rejects with foreign(detail).
 * @param {(settings: object) => Promise<any>} factory
 * @param {WebAssembly.Module} compiled
 * @param {{markerExport: string, unusable: (e: Error) => Error, foreign: (detail: string) => Error}} checks
 * @returns {Promise<any>}
 */
export async function startModule(factory, compiled, { markerExport, unusable, foreign }) {
  /** @type {{resolve: () => void, reject: (e: Error) => void}} */
  let started;
  const instantiated = new Promise((resolve, reject) => {
    started = { resolve: () => resolve(undefined), reject };
  });
  const ready = factory({
    print() {},
    printErr() {},
    /**
     * @param {WebAssembly.Imports} imports
     * @param {(instance: WebAssembly.Instance, module: WebAssembly.Module) => void} receive
     */
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then(
        (instance) => {
          try {
            receive(instance, compiled);
          } catch (e) {
            // The loader looks for exports this module does not have.
            started.reject(foreign(`its exports are not this loader's (${String(e)})`));
            return;
          }
          started.resolve();
        },
        (e) =>
          started.reject(
            e instanceof WebAssembly.LinkError ? foreign(`it needs other imports: ${e.message}`) : unusable(e),
          ),
      );
      return {};
    },
  });
  // Settled here so that a loader that gives up after a failed start is not
  // reported as an unhandled rejection.
  ready.catch(() => {});
  await instantiated;
  const module = await ready;
  const expected = module.tovikAbi;
  let marker;
  try {
    marker = module[markerExport]();
  } catch {
    throw foreign('it has no build marker');
  }
  if (marker !== expected) throw foreign(`it is ${markerText(marker)}, not ${markerText(expected)}`);
  return module;
}

// Texts are encoded straight into the module's memory: one copy instead of
// two. Up to this many UTF-16 units, the buffer holds their longest UTF-8
// form (3 bytes a unit); longer ones get a quarter more bytes than units,
// which holds any mostly-ASCII text without asking for three times its size.
export const kWorstCaseUnits = 1 << 20;
const encoder = new TextEncoder();

// A longer text is encoded this many UTF-16 units at a time: Chromium encodes
// a long string that has just arrived in a message (every text the worker
// places) about twice as fast in pieces as in one call.
export const kEncodePieceUnits = 1 << 16;

/**
 * encodeInto is TextEncoder.encodeInto, by pieces for a long text. A piece
 * never ends between the halves of a surrogate pair, so the bytes are the
 * ones a single call writes. Stops at the first piece that does not fit.
 * @param {string} text
 * @param {Uint8Array} into
 * @returns {{read: number, written: number}}
 */
function encodeInto(text, into) {
  const units = text.length;
  if (units <= kEncodePieceUnits) {
    const { read = 0, written = 0 } = encoder.encodeInto(text, into);
    return { read, written };
  }
  let read = 0;
  let written = 0;
  while (read < units) {
    let end = Math.min(units, read + kEncodePieceUnits);
    const last = text.charCodeAt(end - 1);
    if (end < units && last >= 0xd800 && last <= 0xdbff) end--;
    const piece = encoder.encodeInto(text.substring(read, end), into.subarray(written));
    read += piece.read ?? 0;
    written += piece.written ?? 0;
    if (read < end) break;
  }
  return { read, written };
}

/**
 * placeText encodes text as UTF-8 into a buffer it allocates in the module's
 * memory, after headBytes left for the caller to fill. Returns where the
 * buffer starts and how many bytes of it are used (headBytes included); the
 * caller frees it. Returns null, keeping nothing, when the allocation fails
 * or the text is longer in UTF-8 than the buffer: the caller's fallback
 * encodes it apart first, to ask for no more memory than it needs.
 * @param {ModuleMemory} memory
 * @param {string} text
 * @param {number} headBytes
 * @returns {{at: number, length: number} | null}
 */
export function placeText(memory, text, headBytes) {
  const units = text.length;
  const capacity = headBytes + (units <= kWorstCaseUnits ? 3 * units : units + (units >> 2));
  // Sizes reach the module as 32-bit integers; its memory is smaller anyway.
  if (capacity > 0x7fffffff) return null;
  const at = memory._malloc(Math.max(capacity, 1));
  if (!at) return null;
  const { read, written } = encodeInto(text, memory.HEAPU8.subarray(at + headBytes, at + capacity));
  if (read < units) {
    memory._free(at);
    return null;
  }
  return { at, length: headBytes + written };
}
