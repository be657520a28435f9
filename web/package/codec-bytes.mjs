// @ts-check
// codec-bytes.mjs -- where the codec's .wasm comes from. Pages and workers
// fetch it; Node's entry, codec-node.mjs, replaces the reader with one that
// reads the file from disk. Kept apart so that a browser bundle never meets
// Node's modules.

/**
 * wasmReader.read resolves to the bytes of the .wasm at url.
 * @type {{read: (url: URL) => Promise<Uint8Array>}}
 */
export const wasmReader = {
  async read(url) {
    if (url.protocol === 'file:') {
      throw new Error(`tovik/codec: ${url} is a file: import 'tovik/codec' by its package name to read it from disk`);
    }
    const response = await fetch(url);
    if (!response.ok) throw new Error(`tovik/codec: could not fetch ${url}: HTTP ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  },
};
