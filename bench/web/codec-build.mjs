// codec-build.mjs -- the codec build that codec.mjs loads in this engine,
// loaded on its own so that a benchmark can call it on bytes already in its
// memory. Used by the benchmark's worker (sealers-worker.js) and by
// seal-parts.mjs, both served beside dist/web.

// checks gives what startModule checks a build with: its marker's export,
// and errors passed on as they are.
const checks = (markerExport) => ({ markerExport, unusable: (e) => e, foreign: (detail) => new Error(detail) });

// loadCodecBuild resolves to the loaded codec (as wasm.mjs startModule
// gives it).
export async function loadCodecBuild() {
  const { default: factory } = await import('/tovik_codec.mjs');
  const { hasSimd128, startModule } = await import('/wasm.mjs');
  const url = hasSimd128 ? '/tovik_codec_simd.wasm' : '/tovik_codec.wasm';
  return startModule(factory, await WebAssembly.compileStreaming(fetch(url)), checks('_tovik_codec_abi'));
}

// resultBytes gives the codec's last result as a view into its memory.
export function resultBytes(codec) {
  const data = codec._tovik_codec_result_data();
  return codec.HEAPU8.subarray(data, data + codec._tovik_codec_result_size());
}
