// simd.test.mjs -- the two builds of the module, scalar and SIMD128, give the
// same replies byte for byte, and the element loads the SIMD128 one by
// itself where the browser has SIMD128 (Chromium has).
//
// The texts are chosen for the SIMD128 codec's steps: every length across
// several 12-byte Base64 steps and 32-block cipher steps (two steps and every
// tail), long texts, and sealed texts with stray characters that force the
// decoder off its fast path in the middle of a step.

import assert from 'node:assert/strict';
import { it } from 'node:test';
import { mixedText, useBrowser } from './harness.mjs';

const env = useBrowser();

// stray puts characters outside the alphabet into a sealed text: the lenient
// decoder counts each as the value 63, so both builds must agree on them.
function stray(sealed, seed) {
  const marks = [' ', '\n', '\r\n', '\t', '*'];
  let out = '';
  for (let i = 0; i < sealed.length; i++) {
    if ((i * 7 + seed) % 23 === 0) out += marks[(i + seed) % marks.length];
    out += sealed[i];
  }
  return out;
}

async function repliesOf(page, src, requests) {
  return page.evaluate(
    async ({ src, requests }) => {
      const element = make({ src });
      document.body.append(element);
      await element.ready;
      return ask(element, requests);
    },
    { src, requests },
  );
}

it('loads the SIMD128 build by default where SIMD128 validates', async () => {
  const page = await env.newPage();
  const { src, reply } = await page.evaluate(async () => {
    const element = make();
    document.body.append(element);
    return { src: element.src, reply: await element.request('encrypt|hello') };
  });
  assert.match(src, /\/tovik_wasm_simd\.wasm$/);
  assert.equal(reply, 'encrypted|VFOppHCOAxU=');
  await page.context().close();
});

it('gives the same replies from the scalar and the SIMD128 build', async () => {
  const texts = [];
  for (let n = 0; n <= 800; n++) texts.push(mixedText(n, n + 1));
  texts.push('x'.repeat(4096), mixedText(4097, 3), mixedText(70001, 5), 'y'.repeat(1 << 20));
  const sealRequests = texts.map((t) => `encrypt|${t}`);

  const page = await env.newPage();
  const scalarSealed = await repliesOf(page, `${env.base}/tovik_wasm.wasm`, sealRequests);
  const simdSealed = await repliesOf(page, `${env.base}/tovik_wasm_simd.wasm`, sealRequests);
  assert.equal(simdSealed.length, texts.length);
  for (let i = 0; i < texts.length; i++) {
    assert.equal(simdSealed[i], scalarSealed[i], `sealing a text of ${texts[i].length} characters`);
  }

  const sealed = scalarSealed.map((r) => r.slice('encrypted|'.length));
  const openRequests = [
    ...sealed.map((s) => `decrypt|${s}`),
    ...sealed.filter((s, i) => i % 7 === 0 || s.length > 1000).map((s, i) => `decrypt|${stray(s, i)}`),
    // Cut short, and cut inside a group.
    ...sealed
      .filter((s) => s.length > 40)
      .slice(0, 30)
      .map((s, i) => `decrypt|${s.slice(0, s.length - 1 - (i % 5))}`),
    `decrypt|${'A'.repeat(40)}=${'B'.repeat(40)}`,
  ];
  const scalarOpened = await repliesOf(page, `${env.base}/tovik_wasm.wasm`, openRequests);
  const simdOpened = await repliesOf(page, `${env.base}/tovik_wasm_simd.wasm`, openRequests);
  assert.equal(simdOpened.length, openRequests.length);
  for (let i = 0; i < openRequests.length; i++) {
    assert.equal(simdOpened[i], scalarOpened[i], `request ${i}: ${openRequests[i].slice(0, 60)}`);
  }
  // The corpus reaches what it is meant to: every text opens back, with the
  // zero fill of its last block trimmed, through both builds.
  for (let i = 0; i < texts.length; i++) {
    assert.equal(scalarOpened[i].replace(/\0+$/, ''), `decrypted|${texts[i]}`.replace(/\0+$/, ''));
  }
  await page.context().close();
});
