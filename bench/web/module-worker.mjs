// module-worker.mjs -- a module worker that seals each text it is sent with
// the module directly, as the element's worker runs it, and posts the
// sealed text back: a lone round trip through the module without the
// element's own layers (its records, batches, events and promises). Posts
// 'ready' once the module is loaded. Used by the benchmark's page
// (bench.mjs), served beside dist/web.

import factory from '/tovik_wasm.mjs';
import * as wasm from '/wasm.mjs';
import * as wire from '/wire.mjs';
import { moduleSealer } from '/bench/module-sealer.mjs';

const url = wasm.hasSimd128 ? '/tovik_wasm_simd.wasm' : '/tovik_wasm.wasm';
const compiled = await WebAssembly.compileStreaming(fetch(url));
const seal = moduleSealer(
  await wasm.startModule(factory, compiled, {
    markerExport: '_tovik_web_abi',
    unusable: (e) => e,
    foreign: (detail) => new Error(detail),
  }),
  wasm,
  wire,
);
self.onmessage = ({ data }) => self.postMessage(seal(data));
self.postMessage('ready');
