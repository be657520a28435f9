// tovik_wasm.d.mts -- the module's loader, which the build makes beside
// loaded-module.mjs, as the worker sees it when its types are checked.
export default function loadTovikWasm(settings: object): Promise<any>;
