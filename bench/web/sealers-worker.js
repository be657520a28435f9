// sealers-worker.js -- times sealing in a worker: our module called directly
// (no page messages), our codec as the package's codec.mjs gives it (its
// seal returns a promise, awaited after each call, and the synchronous seal
// of loadCodec()), crypto-js and egoroof-blowfish. A classic worker, so
// that crypto-js (a script, not a module) loads by importScripts; the others
// are modules and come in by import().
//
// Asked with {wasm: {name: url}, others, key, checkTexts, texts, minSeconds,
// repetitions}; answers {check, runs}: each implementation's sealed forms of
// the check texts, and its MB/s of input on each text in each repetition.
// key holds the bytes of the key the module was built with, for the others.

importScripts('/npm/crypto-js/crypto-js.js');

async function loadModule(wasmUrl) {
  const { default: factory } = await import('/tovik_wasm.mjs');
  const wasm = await import('/wasm.mjs');
  const wire = await import('/wire.mjs');
  const { moduleSealer } = await import('/bench/module-sealer.mjs');
  const compiled = await WebAssembly.compileStreaming(fetch(wasmUrl));
  return moduleSealer(await wasm.startModule(factory, compiled, { markerExport: '_tovik_web_abi', unusable: (e) => e, foreign: (detail) => new Error(detail) }), wasm, wire);
}

// The codec build codec.mjs loads here, called on bytes: seal places,
// seals and decodes one text (for the check); placed writes a text into
// the codec's memory once and returns a function that seals those bytes
// again on every call, ignoring its argument, and one that frees them.
async function codecInMemory() {
  const { loadCodecBuild, resultBytes } = await import('/bench/codec-build.mjs');
  const { placeText } = await import('/wasm.mjs');
  const { CodecResult } = await import('/wire.mjs');
  const codec = await loadCodecBuild();
  const decoder = new TextDecoder();
  // The text goes where codec.mjs puts it.
  const placed = (text) => {
    const { at, length } = placeText(codec, text, 0);
    return { seal: () => codec._tovik_codec_seal(0, at, length), free: () => codec._free(at) };
  };
  const seal = (text) => {
    const p = placed(text);
    const ok = p.seal();
    p.free();
    if (ok !== CodecResult.ok) throw new Error('the codec failed to seal a check text');
    return decoder.decode(resultBytes(codec));
  };
  return { seal, placed };
}

function cryptoJsSealer(keyBytes) {
  const C = self.CryptoJS;
  const key = C.lib.WordArray.create(keyBytes);
  return (text) => C.Blowfish.encrypt(C.enc.Utf8.parse(text), key, {
    mode: C.mode.ECB, padding: C.pad.ZeroPadding,
  }).ciphertext.toString(C.enc.Base64);
}

async function egoroofSealer(keyBytes) {
  const { Blowfish } = await import('/npm/egoroof-blowfish/dist/blowfish.mjs');
  const bf = new Blowfish(keyBytes, Blowfish.MODE.ECB, Blowfish.PADDING.NULL);
  return (text) => {
    const bytes = bf.encode(text);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };
}

// rateOnce seals text for at least minSeconds and gives MB/s of input;
// awaited says that seal returns a promise, awaited after each call.
async function rateOnce(seal, text, minSeconds, awaited) {
  let n = 0;
  const start = performance.now();
  let elapsed = 0;
  do {
    if (awaited) await seal(text);
    else seal(text);
    n++;
    elapsed = (performance.now() - start) / 1000;
  } while (elapsed < minSeconds);
  return (n * text.length) / elapsed / 1e6;
}

self.onmessage = async ({ data: { wasm, others, key, checkTexts, texts, minSeconds, repetitions } }) => {
  const sealers = {};
  for (const [name, url] of Object.entries(wasm)) sealers[name] = await loadModule(url);
  const { seal: codecSeal, loadCodec } = await import('/codec.mjs');
  const awaited = new Set(['codec.mjs']);
  sealers['codec.mjs'] = codecSeal;
  // The same codec in its synchronous form, called as the npm packages are.
  const codecSync = await loadCodec();
  sealers['loadCodec()'] = (text) => codecSync.seal(text);
  // Sealers timed on a text made ready first, by placed of their name.
  const inMemory = await codecInMemory();
  sealers['codec, text in memory'] = inMemory.seal;
  const placedBy = { 'codec, text in memory': inMemory.placed };
  if (others) {
    const keyBytes = Uint8Array.from(key);
    sealers['crypto-js'] = cryptoJsSealer(keyBytes);
    sealers['egoroof-blowfish'] = await egoroofSealer(keyBytes);
  }
  const check = {};
  for (const [name, seal] of Object.entries(sealers)) check[name] = await Promise.all(checkTexts.map((t) => seal(t)));
  // Each repetition times every implementation in turn, so that the ratios
  // can be taken per repetition, under the same load.
  const runs = {};
  for (const name of Object.keys(sealers)) runs[name] = texts.map(() => []);
  for (let r = 0; r < repetitions; r++) {
    for (const [i, text] of texts.entries()) {
      for (const [name, seal] of Object.entries(sealers)) {
        const placed = placedBy[name]?.(text);
        const timed = placed ? placed.seal : seal;
        runs[name][i].push(await rateOnce(timed, text, minSeconds, awaited.has(name)));
        placed?.free();
      }
    }
  }
  self.postMessage({ check, runs });
};
