// module-parts.mjs -- where the time of one long message through the module
// goes in Node, step by step as the element's worker takes it
// (web/package/tovik-worker.mjs): the text encoded into the module's memory
// (placeText), the module's own work behind tovik_web_post (the bridge, the
// host and the reply), taking the reply and copying its bytes out (the
// worker's slice, which it moves to the page), and the page's decode of those
// bytes into a string. Beside it, in the same rounds, the package's
// synchronous codec (loadCodec()) on the same text. Wall time
// (performance.now), the median of the rounds, for "encrypt|" + 1 MiB and the
// "decrypt|" of its sealed form. Run scripts/build-web first.
//
//   node bench/web/module-parts.mjs [--rounds N] [--wasm tovik_wasm.wasm] [--dist DIR]

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { median } from './stats.mjs';
import { asciiText } from './texts.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const rounds = Number(option('--rounds', 41));
const wasmName = option('--wasm', 'tovik_wasm_simd.wasm');
const dist = path.resolve(option('--dist', path.resolve(here, '../../dist/web')));

// The loader is built for workers; it only reads its own address from self.
globalThis.self ??= { location: { href: pathToFileURL(`${dist}/`).href } };
const { default: factory } = await import(pathToFileURL(`${dist}/tovik_wasm.mjs`).href);
const wasm = await import(pathToFileURL(`${dist}/wasm.mjs`).href);
const wire = await import(pathToFileURL(`${dist}/wire.mjs`).href);
const { loadCodec } = await import(pathToFileURL(`${dist}/codec-node.mjs`).href);
const m = await wasm.startModule(factory, new WebAssembly.Module(readFileSync(`${dist}/${wasmName}`)), {
  markerExport: '_tovik_web_abi',
  unusable: (e) => e,
  foreign: (detail) => new Error(detail),
});
const instance = m._tovik_web_create();
const codec = await loadCodec();
const decoder = new TextDecoder();

const steps = ['placeText', 'post', 'take and slice', 'decode'];

// send runs one request through the module as the worker and the page do;
// returns the reply and the milliseconds of each step.
function send(request) {
  const t0 = performance.now();
  const placed = wasm.placeText(m, request, wire.kLengthHeadBytes);
  if (!placed) throw new Error('the request did not fit where placeText put it');
  const t1 = performance.now();
  wire.writeLengthHead(m.HEAPU8, placed.at, wire.Tag.string, placed.length - wire.kLengthHeadBytes);
  const result = m._tovik_web_post(instance, placed.at, placed.length);
  m._free(placed.at);
  const t2 = performance.now();
  if (result !== 1 || m._tovik_web_take_reply(instance) !== wire.ReplyKind.string) {
    throw new Error(`the module gave no reply (post result ${result})`);
  }
  const start = m._tovik_web_reply_data();
  const bytes = m.HEAPU8.slice(start, start + m._tovik_web_reply_size());
  const t3 = performance.now();
  const reply = decoder.decode(bytes);
  const t4 = performance.now();
  return { reply, times: [t1 - t0, t2 - t1, t3 - t2, t4 - t3] };
}

const text = structuredClone(asciiText(1 << 20, 9));
const sealed = structuredClone(send(`encrypt|${text}`).reply.slice('encrypted|'.length));
if (codec.seal(text) !== sealed) throw new Error('the module and the codec seal the text differently');
if (send(`decrypt|${sealed}`).reply !== `decrypted|${text}`) throw new Error('the module does not open its own seal');

const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(', ');
const before = loadavg();
const cases = [
  { name: 'encrypt', request: structuredClone(`encrypt|${text}`), codec: () => codec.seal(text) },
  { name: 'decrypt', request: structuredClone(`decrypt|${sealed}`), codec: () => codec.open(sealed) },
];
for (const c of cases) {
  c.steps = steps.map(() => []);
  c.whole = [];
  c.codecTimes = [];
}
// Rounds take turns between the module and the codec, and between the cases.
for (let r = 0; r < rounds; r++) {
  for (const c of cases) {
    const t0 = performance.now();
    const { times } = send(c.request);
    c.whole.push(performance.now() - t0);
    times.forEach((t, i) => c.steps[i].push(t));
    const t1 = performance.now();
    c.codec();
    c.codecTimes.push(performance.now() - t1);
  }
}
const mbps = (ms) => ((1 << 20) / ms / 1e3).toFixed(0);
console.log(`Node ${process.version}, ${wasmName}, ${rounds} rounds, load average ${before} before, ${loadavg()} after`);
console.log('ms per 1 MiB of text, median; MB/s of text in brackets');
for (const c of cases) {
  const whole = median(c.whole);
  const parts = steps.map((s, i) => `${s} ${median(c.steps[i]).toFixed(3)}`).join(', ');
  console.log(`${c.name}: whole ${whole.toFixed(3)} (${mbps(whole)}) = ${parts}; the codec alone ${median(c.codecTimes).toFixed(3)} (${mbps(median(c.codecTimes))})`);
}
console.log(`module memory ${m.HEAPU8.length >> 20} MiB`);
