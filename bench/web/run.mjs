// run.mjs -- runs the web benchmark page in headless Chromium and prints the
// results as markdown. Fails when the implementations do not all give the
// same sealed texts.
//
//   node bench/web/run.mjs [--repetitions N]   (scripts/bench-web runs it)

import { readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../../web/tools/serve.mjs';
import { median } from './stats.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const repetitions = Number(process.argv[process.argv.indexOf('--repetitions') + 1]) || 7;

// The key the page bundle was built with, from the build's generated header,
// so that the npm packages seal under the module's own key.
function builtKey() {
  const header = path.join(root, 'build-web/tovik/generated/codec/cipher_key.h');
  const bytes = readFileSync(header, 'utf8').match(/^#define TOVIK_CIPHER_KEY_BYTES (.*)$/m)?.[1]
    .split(',').map((b) => b.trim()).filter((b) => b !== '').map(Number);
  if (bytes?.length !== 8 || !bytes.every((b) => Number.isInteger(b) && b >= 0 && b < 256)) {
    throw new Error(`no 8-byte key in ${header}`);
  }
  return bytes;
}
const key = builtKey();

const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(', ');
const loadBefore = load();
const server = await startServer({
  roots: {
    '/': path.join(root, 'dist/web'),
    '/bench/': here,
    '/npm/': path.join(here, 'node_modules'),
  },
  // Cross-origin isolated: the page's clock then has 5 µs steps, not 100.
  headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
});
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'],
});
let result;
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/bench/index.html`);
  await page.waitForFunction(() => typeof window.runBench === 'function');
  result = await page.evaluate((options) => window.runBench(options), { repetitions, key });
  if (errors.length) throw new Error(`the page reported: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
const loadAfter = load();

const { sizes, codec, element } = result;
const names = Object.keys(codec.check);
for (const name of names) {
  codec.check[name].forEach((sealed, i) => {
    if (sealed !== codec.check.scalar[i]) {
      throw new Error(`${name} seals check text ${i} differently: ${sealed.slice(0, 40)} vs ${codec.check.scalar[i].slice(0, 40)}`);
    }
  });
}

const fmt = (x) => (x >= 100 ? x.toFixed(0) : x >= 10 ? x.toFixed(1) : x.toFixed(2));
const sizeName = (n) => (n >= 1 << 20 ? `${n >> 20} MiB` : n >= 1024 ? `${n >> 10} KiB` : `${n} B`);
const out = [];
out.push(`Measured ${new Date().toISOString()} in ${result.userAgent.match(/Chrome\/[\d.]+/)?.[0] ?? 'Chromium'} (headless) on ${os.cpus().length} CPUs; load average ${loadBefore} before, ${loadAfter} after. Medians of ${repetitions} repetitions; SIMD128 ${result.simd ? 'available' : 'not available'} in this browser.`);
out.push('');
out.push(`All of ${names.join(', ')} gave the same sealed text for each of ${codec.check.scalar.length} non-empty check texts before timing.`);
out.push('');
// Ratios are taken per repetition (both timed under the same load), then
// their median.
const ratio = (a, b, i) => median(codec.runs[a][i].map((x, r) => x / codec.runs[b][i][r]));
out.push('Sealing in a worker, MB/s of input: our module called directly with "encrypt|" + text (scalar and SIMD128 builds), our codec through the package\'s `codec.mjs` (which loads its SIMD128 build here; one awaited promise per text) and the synchronous seal of its `loadCodec()`, the same codec\'s own seal of the text already written into its memory (what `codec.mjs` costs without getting a string in and out; not a way a page can seal a string), beside the npm packages. Ratios paired per repetition:');
out.push('');
const ratios = [
  ['simd128', 'scalar'],
  ['simd128', 'egoroof-blowfish'],
  ['codec.mjs', 'crypto-js'],
  ['codec.mjs', 'egoroof-blowfish'],
  ['loadCodec()', 'egoroof-blowfish'],
];
out.push(`| size | ${names.join(' | ')} | ${ratios.map(([a, b]) => `${a} / ${b}`).join(' | ')} |`);
out.push(`|---|${names.map(() => '---:').join('|')}|${ratios.map(() => '---:').join('|')}|`);
sizes.forEach((size, i) => {
  const r = (name) => median(codec.runs[name][i]);
  out.push(`| ${sizeName(size)} | ${names.map((n) => fmt(r(n))).join(' | ')} | ${ratios.map(([a, b]) => `${fmt(ratio(a, b, i))}×`).join(' | ')} |`);
});
out.push('');
out.push('Through `<tovik-module>` (the build it picks by itself), from the page:');
out.push('');
out.push('| figure | value |');
out.push('|---|---:|');
out.push(`| "encrypt\\|" + 64 bytes, back to back (100,000) | ${fmt(element.msgsPerSecond)} msgs/s |`);
out.push(`| page time per postMessage of those | ${fmt(element.postUs)} µs |`);
out.push(`| round trip of a lone message, median of ${element.roundTrips.toLocaleString('en')} | ${fmt(element.roundTripMedianUs)} µs |`);
out.push(`| the same, 99th percentile | ${fmt(element.roundTrip99Us)} µs |`);
out.push(`| for comparison: the same to a worker that only echoes (no module) | ${fmt(element.echoRoundTripMedianUs)} µs |`);
out.push(`| of which page to worker / worker to page (medians) | ${fmt(element.echoThereUs)} / ${fmt(element.echoBackUs)} µs |`);
out.push(`| the same to a worker that seals with the module directly (no element) | ${fmt(element.bareRoundTripMedianUs)} µs |`);
out.push(`| beyond the echo worker's, each in turn with it: the module worker / the element (median over the rounds of the difference of interquartile means) | ${fmt(element.bareRoundTripExcessUs)} / ${fmt(element.roundTripExcessUs)} µs |`);
out.push(`| sealing 64 B texts | ${fmt(element.mbps64)} MB/s |`);
out.push(`| sealing 4 KiB texts (5,000 back to back) | ${fmt(element.mbps4k)} MB/s |`);
out.push(`| sealing 1 MiB texts (16 back to back) | ${fmt(element.mbps1m)} MB/s |`);

// The targets, each figure with its ratio to its target: at least 1.00 meets
// a floor; at most 1.00 meets a ceiling.
const at = (size) => sizes.indexOf(size);
const targets = [
  ['lone round trip through the element, beyond a bare echo worker (median over the rounds of the difference of their interquartile means)', element.roundTripExcessUs, 'µs', 10, 'ceiling'],
  ['1 MiB messages through the element', element.mbps1m, 'MB/s', 200, 'floor'],
  ['64-byte messages through the element', element.msgsPerSecond, 'msgs/s', 150000, 'floor'],
  ['`tovik/codec` (awaited seal) / egoroof-blowfish, 4 KiB', ratio('codec.mjs', 'egoroof-blowfish', at(4096)), '×', 10, 'floor'],
  ['`tovik/codec` (awaited seal) / egoroof-blowfish, 1 MiB', ratio('codec.mjs', 'egoroof-blowfish', at(1 << 20)), '×', 10, 'floor'],
  ['`tovik/codec` (loadCodec() seal) / egoroof-blowfish, 4 KiB', ratio('loadCodec()', 'egoroof-blowfish', at(4096)), '×', 10, 'floor'],
  ['`tovik/codec` (loadCodec() seal) / egoroof-blowfish, 1 MiB', ratio('loadCodec()', 'egoroof-blowfish', at(1 << 20)), '×', 10, 'floor'],
];
out.push('');
out.push('Targets (a ratio of 1.00 or more meets a floor, 1.00 or less a ceiling):');
out.push('');
out.push('| figure | measured | target | ratio to target | met |');
out.push('|---|---:|---:|---:|:---:|');
for (const [name, value, unit, target, kind] of targets) {
  const r = value / target;
  const met = kind === 'floor' ? r >= 1 : r <= 1;
  out.push(`| ${name} | ${fmt(value)} ${unit} | ${kind === 'floor' ? '≥' : '≤'} ${target.toLocaleString('en')} ${unit} | ${r.toFixed(2)} | ${met ? 'yes' : 'no'} |`);
}
console.log(out.join('\n'));
