// crossing-parts.mjs -- what a long message costs to cross between the page
// and the element's worker with no module at all, in headless Chromium: the
// page posts 16 texts of 1 MiB back to back (as bench.mjs does through the
// element) to a worker (crossing-worker.js) that answers each after one of
// its steps, and the page decodes a reply of bytes as the element does. Each
// row adds one step to the one above it; the rows take turns within each
// round. Milliseconds per message, the median of the rounds, for a text
// built by concatenation (as bench.mjs builds it) and for a flat one (a
// structured clone of it). Run scripts/build-web first: the worker places
// texts with dist/web's wasm.mjs.
//
//   node bench/web/crossing-parts.mjs [--rounds N]

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../../web/tools/serve.mjs';
import { median } from './stats.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const rounds = Number(args[args.indexOf('--rounds') + 1]) || 7;
// The reply to "encrypt|" and 1 MiB: its prefix and the Base64 of the text
// in whole 8-byte blocks.
const replyBytes = 'encrypted|'.length + 4 * Math.ceil((8 * Math.ceil((1 << 20) / 8)) / 3);
const modes = [
  ['skip', 'the text over, a number back'],
  ['none', '+ placeText in the worker'],
  ['bytes', "+ a sealed-size reply's bytes moved back, decoded by the page"],
  ['string', 'the same reply decoded in the worker, sent as a string'],
];

const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(', ');
const server = await startServer({ roots: { '/': path.resolve(here, '../../dist/web'), '/bench/': here } });
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/bench/crossing-worker.js`);
  const before = loadavg();
  const times = await page.evaluate(
    async ({ modes, rounds, replyBytes }) => {
      const worker = new Worker('/bench/crossing-worker.js', { type: 'module' });
      const decoder = new TextDecoder();
      // bench.mjs's way of building its text: 4,096 characters at a time.
      let built = '';
      const chunk = [];
      for (let i = 0; i < 1 << 20; i++) {
        chunk.push(32 + ((i * 7919) % 95));
        if (chunk.length === 4096) {
          built += String.fromCharCode(...chunk);
          chunk.length = 0;
        }
      }
      const texts = { built: `encrypt|${built}`, flat: structuredClone(`encrypt|${built}`) };
      const batch = (mode, text, n) =>
        new Promise((resolve) => {
          let left = n;
          worker.onmessage = ({ data }) => {
            if (data instanceof Uint8Array && decoder.decode(data).length !== replyBytes) throw new Error('short reply');
            if (--left === 0) resolve();
          };
          for (let i = 0; i < n; i++) worker.postMessage({ mode, text, replyBytes });
        });
      const out = {};
      for (const form of Object.keys(texts)) for (const [mode] of modes) out[`${form} ${mode}`] = [];
      for (let r = 0; r <= rounds; r++) {
        for (const form of Object.keys(texts)) {
          for (const [mode] of modes) {
            const start = performance.now();
            await batch(mode, texts[form], 16);
            // The first round warms up.
            if (r > 0) out[`${form} ${mode}`].push((performance.now() - start) / 16);
          }
        }
      }
      worker.terminate();
      return out;
    },
    { modes, rounds, replyBytes },
  );
  console.log(`${rounds} rounds, load average ${before} before, ${loadavg()} after; ms per 1 MiB message, median`);
  console.log('| step | built | flat |\n|---|---:|---:|');
  for (const [mode, label] of modes) {
    console.log(`| ${label} | ${median(times[`built ${mode}`]).toFixed(2)} | ${median(times[`flat ${mode}`]).toFixed(2)} |`);
  }
} finally {
  await browser.close();
  server.close();
}
