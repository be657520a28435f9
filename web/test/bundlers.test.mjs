// bundlers.test.mjs -- the packed package inside apps built by the common
// bundlers (web/test/bundlers/, their versions locked there): each app is
// built with the setting docs/web.md gives for its bundler and no other,
// served as built, and in Chromium the element must answer and the codec
// seal and open. A page written for the plug-in, with tovik-embed.js served
// from a Vite app's public/ folder, must work too.
//
// Needs web/test/bundlers/node_modules (scripts/test-web installs it with
// npm ci). Environment: TOVIK_WEB_TARBALL (default dist/tovik-<the
// project's version>.tgz), TOVIK_NATIVE (default build/bin/tovik), CHROMIUM
// (default /usr/bin/chromium).

import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer as createNetServer } from 'node:net';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../tools/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '../..');
const apps = path.join(here, 'bundlers');
const out = path.join(repoRoot, 'build-web/bundlers');
const version = readFileSync(path.join(repoRoot, 'CMakeLists.txt'), 'utf8').match(
  /^project\(tovik VERSION ([0-9.]+)/m,
)[1];
const tarball = path.resolve(process.env.TOVIK_WEB_TARBALL ?? path.join(repoRoot, `dist/tovik-${version}.tgz`));
const native = path.resolve(process.env.TOVIK_NATIVE ?? path.join(repoRoot, 'build/bin/tovik'));
const docs = readFileSync(path.join(repoRoot, 'docs/web.md'), 'utf8');

// The settings the docs give, run here exactly as written there (with dist/
// standing for the app's output folder).
const kCopyBeside = 'cp node_modules/tovik/*.mjs node_modules/tovik/*.wasm dist/';
const kViteSetting = "optimizeDeps: { exclude: ['tovik'] }";
const kCopyToPublic = 'mkdir -p public/tovik && cp node_modules/tovik/* public/tovik/';

const bin = (name) => path.join(apps, 'node_modules/.bin', name);
const vite5 = path.join(apps, 'node_modules/vite5/bin/vite.js');

// Each app: its folder, how it is built into the folder given, whether its
// page is page.html (the bundler makes no page of its own), and whether the
// docs' copy line puts the package's files beside the bundle.
const kApps = [
  { name: 'vite', dir: 'vite', build: (to) => [bin('vite'), ['build', '--outDir', to, '--emptyOutDir']] },
  {
    name: 'vite5',
    dir: 'vite',
    build: (to) => [process.execPath, [vite5, 'build', '--outDir', to, '--emptyOutDir']],
  },
  {
    name: 'webpack',
    dir: 'webpack',
    build: (to) => [bin('webpack'), ['--mode', 'production', '--output-path', to]],
    page: true,
  },
  {
    name: 'esbuild',
    dir: 'esbuild',
    build: (to) => [bin('esbuild'), ['main.js', '--bundle', '--format=esm', `--outdir=${to}`]],
    page: true,
    copyBeside: true,
  },
  { name: 'rollup', dir: 'rollup', build: (to) => [bin('rollup'), ['-c', '--dir', to]], page: true, copyBeside: true },
];

function run(command, args, cwd) {
  const result = spawnSync(command, args, { cwd, encoding: 'utf8' });
  if (result.error) throw result.error;
  const output = `${result.stdout}${result.stderr}`;
  assert.equal(result.status, 0, `${path.basename(command)} ${args.join(' ')} failed:\n${output}`);
  return output;
}

const shell = (line, cwd) => run('sh', ['-c', line], cwd);

/** files lists every file under dir, relative to it. */
const files = (dir) =>
  readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile())
    .map((e) => path.relative(dir, path.join(e.parentPath, e.name)));

let sealedHello;
let browser;
before(() => {
  assert.ok(existsSync(bin('vite')), `${apps}/node_modules is missing: run npm ci there (scripts/test-web does)`);
  // The package as a user installs it, replacing the one of the last run.
  execFileSync('npm', ['install', '--no-save', '--no-audit', '--no-fund', '--loglevel=error', tarball], {
    cwd: apps,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const installed = JSON.parse(readFileSync(path.join(apps, 'node_modules/tovik/package.json'), 'utf8'));
  assert.equal(installed.version, version);
  sealedHello = execFileSync(native, ['seal'], { input: 'hello' }).toString('latin1').trim();
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
});
before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
});
after(() => browser?.close());

// opened opens url; resolves to the page's window.result and the errors the
// page reported.
async function opened(url) {
  const page = await (await browser.newContext()).newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.goto(url);
  await page.waitForFunction(() => 'result' in window);
  return { result: await page.evaluate(() => window.result), errors };
}

// served serves dir, as built, and opens it.
async function served(dir) {
  const server = await startServer({ roots: { '/': dir } });
  try {
    return await opened(`http://127.0.0.1:${server.address().port}/`);
  } finally {
    await new Promise((resolve) => server.close(resolve));
  }
}

// viteDevServer starts the dev server of the Vite whose script is given, on
// the app in cwd; resolves to its URL and its process.
async function viteDevServer(script, cwd) {
  const port = await new Promise((resolve) => {
    const probe = createNetServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const child = spawn(process.execPath, [script, '--host', '127.0.0.1', '--port', String(port), '--strictPort'], {
    cwd,
    env: { ...process.env, NO_COLOR: '1' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  await new Promise((resolve, reject) => {
    const read = (data) => {
      output += data;
      if (output.includes(`http://127.0.0.1:${port}/`)) resolve();
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', (code) => reject(new Error(`vite exited (${code}):\n${output}`)));
  });
  return { url: `http://127.0.0.1:${port}/`, child };
}

describe('the package in a bundled app', () => {
  it('the docs give the settings these apps are built with', () => {
    for (const line of [kCopyBeside, kViteSetting]) assert.ok(docs.includes(line), line);
    for (const dir of ['vite', 'vite-embed']) {
      assert.ok(readFileSync(path.join(apps, dir, 'vite.config.js'), 'utf8').includes(kViteSetting), dir);
    }
  });

  for (const app of kApps) {
    it(`${app.name}: builds without a warning, and the element and the codec work`, async () => {
      const to = path.join(out, app.name);
      const [command, args] = app.build(to);
      const output = run(command, args, path.join(apps, app.dir));
      assert.doesNotMatch(output, /warn|\(!\)/i, output);
      if (app.page) cpSync(path.join(apps, 'page.html'), path.join(to, 'index.html'));
      if (app.copyBeside) {
        shell(kCopyBeside.replace(/dist\/$/, `'${to}/'`), apps);
      } else {
        // Everything the bundler made is .js: no server needs a type for
        // .mjs.
        assert.deepEqual(
          files(to).filter((f) => f.endsWith('.mjs')),
          [],
        );
      }
      // The worker is there once, not also as a raw copy: one file holds a
      // text only the worker has.
      const workers = files(to).filter((f) =>
        readFileSync(path.join(to, f), 'latin1').includes('the module refused to make an instance'),
      );
      assert.equal(workers.length, 1, `the worker's code is in ${workers.join(', ')}`);

      const { result, errors } = await served(to);
      assert.deepEqual(result, {
        element: [`encrypted|${sealedHello}`, 'decrypted|hello', 'locip|127.0.0.1'],
        codec: [sealedHello, 'hello', true],
      });
      assert.deepEqual(errors, []);
    });
  }

  // The dev server serves the package from node_modules, not pre-bundled
  // (the docs' line), where its files sit beside their URLs.
  for (const [name, script] of [
    ['vite', path.join(apps, 'node_modules/vite/bin/vite.js')],
    ['vite5', vite5],
  ]) {
    it(`${name} dev server: the element and the codec work`, async () => {
      const { url, child } = await viteDevServer(script, path.join(apps, 'vite'));
      try {
        const { result, errors } = await opened(url);
        assert.deepEqual(result, {
          element: [`encrypted|${sealedHello}`, 'decrypted|hello', 'locip|127.0.0.1'],
          codec: [sealedHello, 'hello', true],
        });
        assert.deepEqual(errors, []);
      } finally {
        child.kill();
      }
    });
  }

  it('vite: a page written for the plug-in, with tovik-embed.js from public/tovik/', async () => {
    // Built from a copy, so that the files the recipe puts in public/ stay
    // out of the source tree.
    const dir = path.join(out, 'vite-embed-app');
    cpSync(path.join(apps, 'vite-embed'), dir, { recursive: true });
    writeFileSync(path.join(dir, 'package.json'), JSON.stringify({ private: true, type: 'module' }));
    shell(kCopyToPublic.replaceAll('node_modules/', `'${apps}/node_modules/'`), dir);
    const to = path.join(out, 'vite-embed');
    const output = run(bin('vite'), ['build', '--outDir', to, '--emptyOutDir'], dir);
    assert.doesNotMatch(output, /warn|\(!\)/i, output);
    const { result, errors } = await served(to);
    assert.deepEqual(result, ['load', `encrypted|${sealedHello}`]);
    assert.deepEqual(errors, []);
  });
});
