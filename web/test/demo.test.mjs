// demo.test.mjs -- the demo page works when clicked, each panel gets its own
// replies, and it fits a phone screen. Leaves screenshots in the artifacts
// folder.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { it } from 'node:test';
import { artifactsDir, useBrowser } from './harness.mjs';

const env = useBrowser();

async function whenReady(page) {
  for (const panel of ['a', 'b']) {
    await page.locator(`[data-panel=${panel}] [data-state]`).filter({ hasText: 'ready' }).waitFor();
  }
}

it('seals and opens a text from the demo page, each panel on its own', async () => {
  const page = await env.newPage('/');
  const a = page.locator('[data-panel=a]');
  const b = page.locator('[data-panel=b]');
  const field = a.locator('input[name=text]');
  await whenReady(page);

  await field.fill('hello from the demo');
  await a.getByRole('button', { name: 'encrypt' }).click();
  const sealedReply = a
    .locator('.log .reply')
    .first()
    .filter({ hasText: /^encrypted\|/ });
  await sealedReply.waitFor();
  const sealed = await sealedReply.textContent();
  assert.equal(await field.inputValue(), sealed.slice('encrypted|'.length));
  await a.getByRole('button', { name: 'decrypt' }).click();
  await a.locator('.log .reply').first().filter({ hasText: 'decrypted|hello from the demo' }).waitFor();
  // The opened text is back in the field.
  assert.equal(await field.inputValue(), 'hello from the demo');
  await b.getByRole('button', { name: 'getip' }).click();
  await b.locator('.log .reply').first().filter({ hasText: 'locip|127.0.0.1' }).waitFor();

  // A text that was never sealed opens to bytes that are not text.
  await field.fill('these words were never sealed by anyone');
  await a.getByRole('button', { name: 'decrypt' }).click();
  await a.locator('.log .reply.failed').first().waitFor();

  assert.deepEqual(await a.locator('.log .reply').allTextContents(), [
    'not a sealed text',
    'decrypted|hello from the demo',
    sealed,
  ]);
  assert.equal(await field.inputValue(), 'these words were never sealed by anyone');
  assert.deepEqual(await b.locator('.log .reply').allTextContents(), ['locip|127.0.0.1']);
  assert.deepEqual(page.pageErrors, []);

  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: path.join(artifactsDir, 'demo.png'), fullPage: true });
});

it('fits a 375-pixel-wide phone screen and loads nothing that is missing', async () => {
  const page = await env.newPage('/');
  await page.setViewportSize({ width: 375, height: 740 });
  // Loaded again with the console watched from the start: a missing file,
  // the favicon included, shows there as a failed resource.
  const consoleErrors = [];
  page.on('console', (m) => m.type() === 'error' && consoleErrors.push(m.text()));
  await page.reload({ waitUntil: 'networkidle' });
  await whenReady(page);
  // A long log entry must wrap, not widen the page.
  await page.locator('[data-panel=a] input[name=text]').fill('x'.repeat(200));
  await page.locator('[data-panel=a]').getByRole('button', { name: 'encrypt' }).click();
  await page.locator('[data-panel=a] .log .reply').first().waitFor();

  assert.deepEqual(await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]), [375, 375]);
  const png = await page.screenshot({ fullPage: true });
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(path.join(artifactsDir, 'demo-375.png'), png);
  // A full-page screenshot is as wide as the page's content: the width in
  // the PNG header shows nothing sticks out sideways.
  assert.equal(png.readUInt32BE(16), 375);
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(page.pageErrors, []);
});
