// seal-node.mjs -- sealing through the module's "encrypt|" path in Node, as
// the benchmark's worker calls it (bench/web/sealers-worker.js), for both
// builds of the module in dist/web (or in each folder given), timed in CPU
// time so that other work on a shared machine weighs less. Rounds take turns
// among the builds; prints the median and the best of the rounds in MB/s of
// input.
//
//   node bench/web/seal-node.mjs [--rounds N] [--dist DIR ...]

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { moduleSealer } from './module-sealer.mjs';
import { asciiText } from './texts.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const rounds = Number(args[args.indexOf('--rounds') + 1]) || 9;
const dists = args.flatMap((a, i) => (args[i - 1] === '--dist' ? [path.resolve(a)] : []));
if (dists.length === 0) dists.push(path.resolve(here, '../../dist/web'));

// The loader is built for workers; it only reads its own address from self.
globalThis.self ??= { location: { href: pathToFileURL(`${dists[0]}/`).href } };

async function sealer(dist, wasmName) {
  const { default: factory } = await import(pathToFileURL(`${dist}/tovik_wasm.mjs`).href);
  const wasm = await import(pathToFileURL(`${dist}/wasm.mjs`).href);
  const wire = await import(pathToFileURL(`${dist}/wire.mjs`).href);
  const compiled = new WebAssembly.Module(readFileSync(`${dist}/${wasmName}`));
  return moduleSealer(await wasm.startModule(factory, compiled, { markerExport: '_tovik_web_abi', unusable: (e) => e, foreign: (detail) => new Error(detail) }), wasm, wire);
}

function cpuSeconds(since) {
  const { user, system } = process.cpuUsage(since);
  return (user + system) / 1e6;
}

function rate(seal, text) {
  let n = 0;
  const start = process.cpuUsage();
  let seconds;
  do {
    seal(text);
    n++;
    seconds = cpuSeconds(start);
  } while (seconds < 0.2);
  return (n * text.length) / seconds / 1e6;
}

const sealers = [];
for (const dist of dists) {
  for (const wasm of ['tovik_wasm.wasm', 'tovik_wasm_simd.wasm']) {
    const name = `${dists.length > 1 ? `${path.relative(process.cwd(), dist) || '.'} ` : ''}${wasm}`;
    sealers.push({ name, seal: await sealer(dist, wasm) });
  }
}
const texts = [asciiText(4096, 5), asciiText(1 << 20, 9)];
for (const text of texts) {
  const expected = sealers[0].seal(text);
  for (const { name, seal } of sealers) {
    if (seal(text) !== expected) throw new Error(`${name} seals ${text.length} bytes differently`);
  }
}

const runs = sealers.map(() => texts.map(() => []));
for (let r = 0; r < rounds; r++) {
  texts.forEach((text, t) => sealers.forEach(({ seal }, s) => runs[s][t].push(rate(seal, text))));
}
const loadavg = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(', ');
console.log(`Node ${process.version}, ${rounds} rounds, load average ${loadavg}; MB/s of input in CPU time, median (best)`);
sealers.forEach(({ name }, s) => {
  const cells = texts.map((text, t) => {
    const xs = [...runs[s][t]].sort((a, b) => a - b);
    return `${text.length >= 1 << 20 ? '1 MiB' : '4 KiB'} ${xs[xs.length >> 1].toFixed(0)} (${xs[xs.length - 1].toFixed(0)})`;
  });
  console.log(`${name.padEnd(40)} ${cells.join('   ')}`);
});
