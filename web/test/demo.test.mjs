// demo.test.mjs -- the demo page works when clicked, and each panel gets its
// own replies. Leaves a screenshot in the artifacts folder.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { it } from 'node:test';
import { artifactsDir, useBrowser } from './harness.mjs';

const env = useBrowser();

it('seals and opens a text from the demo page, each panel on its own', async () => {
  const page = await env.newPage('/');
  const a = page.locator('[data-panel=a]');
  const b = page.locator('[data-panel=b]');
  await a.locator('[data-state]').filter({ hasText: 'ready' }).waitFor();
  await b.locator('[data-state]').filter({ hasText: 'ready' }).waitFor();

  await a.locator('input[name=text]').fill('hello from the demo');
  await a.getByRole('button', { name: 'encrypt' }).click();
  const sealedReply = a.locator('.log .reply').first().filter({ hasText: /^encrypted\|/ });
  await sealedReply.waitFor();
  const sealed = await sealedReply.textContent();
  await a.getByRole('button', { name: 'decrypt' }).click();
  await a.locator('.log .reply').first().filter({ hasText: 'decrypted|hello from the demo' }).waitFor();
  await b.getByRole('button', { name: 'getip' }).click();
  await b.locator('.log .reply').first().filter({ hasText: 'locip|127.0.0.1' }).waitFor();

  assert.deepEqual(await a.locator('.log .reply').allTextContents(), [
    'decrypted|hello from the demo', sealed,
  ]);
  assert.deepEqual(await b.locator('.log .reply').allTextContents(), ['locip|127.0.0.1']);
  assert.deepEqual(page.pageErrors, []);

  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: path.join(artifactsDir, 'demo.png'), fullPage: true });
});
