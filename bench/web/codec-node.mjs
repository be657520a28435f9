// codec-node.mjs -- the package's tovik/codec (its Node entry) beside egoroof-blowfish in
// Node, timed in CPU time so that other work on a shared machine weighs
// less: the synchronous seal of loadCodec() under a run-time Key, against
// egoroof-blowfish with the same key and its bytes made Base64, on the
// benchmark's texts. Checks that both give the same sealed texts first.
// Rounds take turns between the two; prints, for each size, the median of
// each and of their ratios. Run scripts/build-web and the benchmark's npm
// install (scripts/bench-web does both) first.
//
//   node bench/web/codec-node.mjs [--rounds N] [sizes in bytes ...]

import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Blowfish } from 'egoroof-blowfish';
import { median } from './stats.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { Key, loadCodec } = await import(pathToFileURL(path.resolve(here, '../../dist/package/codec-node.mjs')).href);
const args = process.argv.slice(2);
const rounds = Number(args[args.indexOf('--rounds') + 1]) || 7;
const sizes = args.filter((a, i) => args[i - 1] !== '--rounds' && a !== '--rounds').map(Number);
if (sizes.length === 0) sizes.push(64, 4096, 1 << 20);

const keyBytes = Uint8Array.of(0x13, 0x57, 0x9b, 0xdf, 0x02, 0x46, 0x8a, 0xce);
const codec = await loadCodec();
const key = new Key(keyBytes);
const bf = new Blowfish(keyBytes, Blowfish.MODE.ECB, Blowfish.PADDING.NULL);
const sealers = {
  'tovik/codec': (text) => codec.seal(text, { key }),
  'egoroof-blowfish': (text) => Buffer.from(bf.encode(text)).toString('base64'),
};

// The benchmark page's kind of text: printable ASCII.
const asciiText = (n, seed) => {
  let x = seed;
  const codes = new Uint8Array(n);
  for (let i = 0; i < n; i++) codes[i] = 32 + ((x = (x * 1103515245 + 12345) % 2 ** 31) % 95);
  return Buffer.from(codes).toString('latin1');
};

const cpuUs = () => {
  const { user, system } = process.cpuUsage();
  return user + system;
};
// rate seals text for at least 0.3 s of CPU time; gives MB/s of input.
function rate(seal, text) {
  let n = 0;
  const start = cpuUs();
  let spent = 0;
  do {
    seal(text);
    n++;
    spent = cpuUs() - start;
  } while (spent < 300000);
  return (n * text.length) / spent;
}

for (const size of sizes) {
  const text = asciiText(size, size);
  const [ours, theirs] = Object.values(sealers).map((seal) => seal(text));
  if (ours !== theirs) throw new Error(`the two seal ${size} bytes differently`);
  const runs = { 'tovik/codec': [], 'egoroof-blowfish': [] };
  for (let r = 0; r < rounds; r++) for (const [name, seal] of Object.entries(sealers)) runs[name].push(rate(seal, text));
  const ratios = runs['tovik/codec'].map((x, r) => x / runs['egoroof-blowfish'][r]);
  console.log(
    `${String(size).padStart(8)} bytes: tovik/codec ${median(runs['tovik/codec']).toFixed(1)} MB/s, ` +
      `egoroof-blowfish ${median(runs['egoroof-blowfish']).toFixed(1)} MB/s, ratio ${median(ratios).toFixed(2)}×`,
  );
}
