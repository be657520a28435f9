// harness.mjs -- what the browser tests share: the bundle served on
// 127.0.0.1, headless Chromium driven through playwright-core, and a blank
// page that has imported tovik.mjs.
//
// Environment: TOVIK_WEB_DIST (default dist/web), TOVIK_WEB_FIXTURES (default
// build-web/fixtures), TOVIK_WEB_ARTIFACTS (default build-web/artifacts),
// CHROMIUM (default /usr/bin/chromium).

import { after, before } from 'node:test';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../tools/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
export const distDir = path.resolve(process.env.TOVIK_WEB_DIST ?? path.join(repoRoot, 'dist/web'));
export const fixturesDir = path.resolve(process.env.TOVIK_WEB_FIXTURES ?? path.join(repoRoot, 'build-web/fixtures'));
export const artifactsDir = path.resolve(process.env.TOVIK_WEB_ARTIFACTS ?? path.join(repoRoot, 'build-web/artifacts'));

const kChromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// useBrowser starts the server and the browser once for a test file and
// returns an object whose fields are filled before the first test runs:
// base (the server's URL, no trailing slash) and newPage(path), which opens a
// page in a fresh context and fails the test on any error the page reports.
// extraArgs go to Chromium after the usual ones.
export function useBrowser({ extraArgs = [] } = {}) {
  const env = {};
  let server;
  let browser;
  before(async () => {
    server = await startServer({
      roots: { '/': distDir, '/test/': path.join(here, 'pages'), '/fixtures/': fixturesDir },
    });
    env.base = `http://127.0.0.1:${server.address().port}`;
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      args: [...kChromiumArgs, ...extraArgs],
    });
    env.newPage = async (pagePath = '/test/blank.html') => {
      const context = await browser.newContext();
      const page = await context.newPage();
      page.pageErrors = [];
      page.on('pageerror', (e) => page.pageErrors.push(e.message));
      await page.goto(env.base + pagePath);
      await page.waitForFunction(() => customElements.get('tovik-module') !== undefined);
      return page;
    };
  });
  after(async () => {
    await browser?.close();
    await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  });
  return env;
}

// A deterministic mixed text: ASCII, two- and three-byte characters, astral
// characters (surrogate pairs in the page), bars and zero bytes.
export function mixedText(length, seed) {
  const pool = ['a', 'Z', ' ', '|', '\0', 'é', 'ß', 'Ж', '€', '中', '😀', '𝄞', '🜁', '\n'];
  let x = seed;
  let s = '';
  while (s.length < length) {
    x = (x * 1103515245 + 12345) % 2 ** 31;
    s += pool[x % pool.length];
  }
  return s;
}
