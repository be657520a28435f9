// seal-parts.mjs -- where the time of a seal through codec.mjs goes in
// headless Chromium: the whole seal() (awaited), and apart from it each of
// its steps on the same text: writing it into the codec's memory
// (TextEncoder.encodeInto), the codec's seal of bytes already there, and
// decoding the sealed text into a string. Microseconds per call, wall time,
// on the page's own thread; each size is measured twice, the second after
// the first has warmed everything up. The text is measured in two forms with
// the same characters: as the page built it, by concatenation, and as a
// message delivers it (a structured clone), which encodeInto reads faster. Run scripts/build-web and the
// benchmark's npm install (scripts/bench-web does both) first.
//
//   node bench/web/seal-parts.mjs [sizes in bytes ...]   (default 4096 1048576)

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../../web/tools/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const sizes = process.argv.slice(2).map(Number);
if (sizes.length === 0) sizes.push(4096, 1 << 20);

const server = await startServer({ roots: { '/': path.join(root, 'dist/web'), '/bench/': here } });
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  for (const size of sizes) for (const form of ['built', 'delivered']) {
    const rows = await page.evaluate(async ({ size, form }) => {
      const { seal } = await import('/codec.mjs');
      const { loadCodecBuild, resultBytes } = await import('/bench/codec-build.mjs');
      const codec = await loadCodecBuild();
      // The benchmark page's kind of text: printable ASCII.
      let text = '';
      for (let i = 0; i < size; i++) text += String.fromCharCode(32 + ((i * 7919) % 95));
      if (form === 'delivered') text = structuredClone(text);
      const encoder = new TextEncoder();
      const decoder = new TextDecoder();
      const at = codec._malloc(3 * size);
      const into = () => encoder.encodeInto(text, codec.HEAPU8.subarray(at, at + 3 * size)).written;
      const length = into();
      codec._tovik_codec_seal(0, at, length);
      const { byteOffset: data, length: sealedSize } = resultBytes(codec);
      if (decoder.decode(codec.HEAPU8.subarray(data, data + sealedSize)) !== await seal(text)) {
        throw new Error('the codec and codec.mjs seal the text differently');
      }
      const calls = Math.max(20, Math.round(1e8 / size));
      const rows = [];
      // Only seal() is awaited: the steps are plain calls.
      const time = async (name, work, awaited = false) => {
        for (let i = 0; i < Math.max(5, calls / 10); i++) await work();
        const start = performance.now();
        if (awaited) for (let i = 0; i < calls; i++) await work();
        else for (let i = 0; i < calls; i++) work();
        rows.push([name, ((performance.now() - start) * 1000) / calls]);
      };
      for (let pass = 0; pass < 2; pass++) {
        rows.length = 0;
        await time('seal()', () => seal(text), true);
        await time('encodeInto', into);
        await time('codec seal', () => codec._tovik_codec_seal(0, at, length));
        await time('decode', () => decoder.decode(codec.HEAPU8.subarray(data, data + sealedSize)));
      }
      return rows;
    }, { size, form });
    console.log(`${size} bytes, text as ${form}:`);
    for (const [name, us] of rows) console.log(`  ${name.padEnd(12)} ${us.toFixed(2)} µs`);
  }
} finally {
  await browser.close();
  server.close();
}
