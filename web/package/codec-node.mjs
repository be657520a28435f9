// @ts-check
// codec-node.mjs -- tovik/codec as Node imports it (the "node" condition of
// the package's exports): codec.mjs, reading its .wasm from disk. Browser
// bundlers take codec.mjs itself and never see node:fs.

import { readFile } from 'node:fs/promises';
import { wasmReader } from './codec-bytes.mjs';

wasmReader.read = async (url) => new Uint8Array(await readFile(url));

export * from './codec.mjs';
