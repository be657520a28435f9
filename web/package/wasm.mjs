// @ts-check
// wasm.mjs -- what the element's worker and codec.mjs share in running their
// WebAssembly: whether this engine runs SIMD128, which decides between the
// two builds of each .wasm shipped in this package, how a compiled module
// is started under its loader, and how a text is placed in its memory.

// The smallest module that uses SIMD128: a function returning a v128 made by
// i8x16.splat and i8x16.popcnt.
// prettier-ignore
const kSimdProbe = Uint8Array.of(
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,
  0x03, 0x02, 0x01, 0x00, 0x0a, 0x0a, 0x01, 0x08, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0xfd, 0x62, 0x0b);

export const hasSimd128 = WebAssembly.validate(kSimdProbe);

/**
 * What a loaded module offers for placing bytes in its memory: its
 * allocator and its memory as bytes (a new array once the memory grows).
 * @typedef {{_malloc: (size: number) => number, _free: (at: number) => void, readonly HEAPU8: Uint8Array}} ModuleMemory
 */

/**
 * startModule runs a loader's factory on the WebAssembly.Module compiled
 * and resolves to the loaded module's object. When instantiating fails, it
 * rejects with unusable(error): the loader itself would wait forever.
 * @param {(settings: object) => Promise<any>} factory
 * @param {WebAssembly.Module} compiled
 * @param {(e: Error) => Error} unusable
 * @returns {Promise<any>}
 */
export async function startModule(factory, compiled, unusable) {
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
          receive(instance, compiled);
          started.resolve();
        },
        (e) => started.reject(unusable(e)),
      );
      return {};
    },
  });
  await instantiated;
  return ready;
}

// Texts are encoded straight into the module's memory: one copy instead of
// two. Up to this many UTF-16 units, the buffer holds their longest UTF-8
// form (3 bytes a unit); longer ones get a quarter more bytes than units,
// which holds any mostly-ASCII text without asking for three times its size.
export const kWorstCaseUnits = 1 << 20;
const encoder = new TextEncoder();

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
  const { read = 0, written = 0 } = encoder.encodeInto(text, memory.HEAPU8.subarray(at + headBytes, at + capacity));
  if (read < units) {
    memory._free(at);
    return null;
  }
  return { at, length: headBytes + written };
}
