// package.test.mjs -- the packed package as a user gets it: the tarball is
// installed with npm into an empty project, then used from there. From Node:
// the codec under `node --test` (checked against the native tovik command)
// and the declarations under tsc --strict. From pages served out of that
// project: the element, the codec in a worker, and a page written for the
// plug-in with tovik-embed.js added.
//
// Environment: TOVIK_WEB_TARBALL (default dist/tovik-<the project's version>.tgz), TOVIK_NATIVE
// (default build/bin/tovik), CHROMIUM (default /usr/bin/chromium).

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import {
  copyFileSync,
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../tools/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '../..');
// The version is written once, in the top CMakeLists.txt.
const version = readFileSync(path.join(repoRoot, 'CMakeLists.txt'), 'utf8').match(
  /^project\(tovik VERSION ([0-9.]+)/m,
)[1];
const tarball = path.resolve(process.env.TOVIK_WEB_TARBALL ?? path.join(repoRoot, `dist/tovik-${version}.tgz`));
const native = path.resolve(process.env.TOVIK_NATIVE ?? path.join(repoRoot, 'build/bin/tovik'));

// Texts to seal, each as a string or as bytes that are not UTF-8.
const kTexts = [
  ['empty', ''],
  ['one short block', 'hello'],
  ['exactly one block', '12345678'],
  ['one byte into a second block', '123456789'],
  ['three blocks, no padding', 'abcdefghijklmnopqrstuvwx'],
  ['a bar and a line break', 'encrypt|two\nlines'],
  ['beyond ASCII', 'héllo wörld ✓ 𝄞'],
  ['a byte order mark first', '\uFEFFmarked'],
  ['a zero byte inside', 'a\0b'],
  ['compressible', 'a'.repeat(1000)],
  ['bytes that are not UTF-8', Uint8Array.of(0xff, 0xfe, 0x80, 0x00, 0xc3)],
];
// Texts given to open that no one sealed.
const kNotSealed = ['not a sealed text at all', 'QQ==QUJD', 'abc', '////'];

// tovik runs the native command; resolves to its output bytes, or null when
// it fails.
function tovik(args, input) {
  const run = spawnSync(native, args, { input });
  if (run.error) throw run.error;
  return run.status === 0 ? run.stdout : null;
}
const sealedBy = (args, input) => tovik(args, input)?.toString('latin1').replace(/\n$/, '') ?? null;
const base64 = (bytes) => (bytes === null ? null : Buffer.from(bytes).toString('base64'));

function nativeCases() {
  const texts = kTexts.map(([name, value]) => {
    const bytes = Buffer.from(value);
    const sealed = sealedBy(['seal'], bytes);
    return {
      name,
      ...(typeof value === 'string' ? { text: value } : { bytes: base64(value) }),
      sealed,
      sealedCompressed: sealedBy(['seal', '--compress'], bytes),
      plainAsCompressed: base64(tovik(['open', '--compress'], sealed)),
    };
  });
  const sealedTexts = kNotSealed.map((sealed) => ({ sealed, opened: base64(tovik(['open'], sealed)) }));
  return { texts, sealedTexts };
}

const sh = (command, args, cwd) => {
  // Without this, a node --test started from inside a test runs nothing.
  const { NODE_TEST_CONTEXT, ...env } = process.env;
  const run = spawnSync(command, args, { cwd, env, encoding: 'utf8' });
  if (run.error) throw run.error;
  return { ok: run.status === 0, output: `${run.stdout}${run.stderr}` };
};

let project;
let cases;
before(() => {
  project = mkdtempSync(path.join(os.tmpdir(), 'tovik-consumer-'));
  writeFileSync(
    path.join(project, 'package.json'),
    JSON.stringify({ name: 'consumer', private: true, type: 'module' }),
  );
  copyFileSync(tarball, path.join(project, path.basename(tarball)));
  execFileSync('npm', ['install', '--no-audit', '--no-fund', '--loglevel=error', `./${path.basename(tarball)}`], {
    cwd: project,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  cpSync(path.join(here, 'installed'), project, { recursive: true });
  cases = nativeCases();
  writeFileSync(path.join(project, 'cases.json'), JSON.stringify(cases));
});
after(() => project && rmSync(project, { recursive: true, force: true }));

describe('from Node', () => {
  const installedDir = () => path.join(project, 'node_modules/tovik');
  const installedJson = () => JSON.parse(readFileSync(path.join(installedDir(), 'package.json'), 'utf8'));

  it("holds web/package/ and what the build makes, with the project's version", () => {
    assert.equal(path.basename(tarball), `tovik-${version}.tgz`);
    assert.equal(installedJson().version, version);
    const built = [
      'tovik_wasm.mjs',
      'tovik_wasm.wasm',
      'tovik_wasm_simd.wasm',
      'tovik_codec.mjs',
      'tovik_codec.wasm',
      'tovik_codec_simd.wasm',
      'README.md',
      'LICENSE',
    ];
    assert.deepEqual(
      readdirSync(installedDir()).sort(),
      [...readdirSync(path.join(here, '../package')), ...built].sort(),
    );
  });

  it("names the project's licence and only files it ships, and nothing to run or install", () => {
    const json = installedJson();
    assert.equal(json.license, 'Apache-2.0');
    assert.equal(
      readFileSync(path.join(installedDir(), 'LICENSE'), 'utf8'),
      readFileSync(path.join(repoRoot, 'LICENSE'), 'utf8'),
    );
    // Every file the fields name is in the package.
    const targets = (value) =>
      typeof value === 'string' ? [value] : Object.values(value ?? {}).flatMap((inner) => targets(inner));
    const named = [json.main, json.types, ...targets(json.exports), ...targets(json.typesVersions)];
    assert.ok(named.includes('./codec-node.mjs') && named.includes('./tovik_wasm.wasm'), named.join(' '));
    for (const file of new Set(named)) {
      assert.ok(existsSync(path.join(installedDir(), file)), `${file} is named but not shipped`);
    }
    assert.deepEqual([json.scripts, json.devDependencies, json.dependencies], [undefined, undefined, undefined]);
  });

  it('the README quotes the sizes of the .wasm files it ships', () => {
    const readme = readFileSync(path.join(installedDir(), 'README.md'), 'utf8');
    const rows = [...readme.matchAll(/^\| `([^`]+\.wasm)` \| (\d+) \| (\d+) \|$/gm)];
    assert.deepEqual(
      rows.map((r) => r[1]).sort(),
      readdirSync(installedDir())
        .filter((f) => f.endsWith('.wasm'))
        .sort(),
    );
    for (const [, file, bytes, gzipped] of rows) {
      const data = readFileSync(path.join(installedDir(), file));
      assert.equal(Number(bytes), data.length, file);
      // Measured as the packing script does, with gzip itself: zlib's
      // deflate of the same bytes comes out a few per cent apart.
      const gzipSize = execFileSync('gzip', ['-9', '-c', path.join(installedDir(), file)]).length;
      assert.equal(Number(gzipped), gzipSize, `${file} gzipped`);
    }
  });

  it('the codec passes a plain node --test unit test in the installed project', () => {
    const run = sh(process.execPath, ['--test'], project);
    assert.ok(run.ok, run.output);
    assert.match(run.output, /# pass [1-9]/);
    assert.match(run.output, /# fail 0/);
  });

  it('CommonJS requires the codec where Node can, and imports it everywhere', () => {
    const requireIt = "require('tovik/codec').seal('hello').then(console.log)";
    const importIt = "import('tovik/codec').then((codec) => codec.seal('hello')).then(console.log)";
    const canRequire = Boolean(process.features.require_module);
    const noRequire = '--no-experimental-require-module';
    for (const [code, flags, works] of [
      [requireIt, [], canRequire],
      [requireIt, [noRequire], false],
      [importIt, [], true],
      [importIt, [noRequire], true],
    ]) {
      writeFileSync(path.join(project, 'use.cjs'), code);
      const run = sh(process.execPath, [...flags, 'use.cjs'], project);
      const what = `${flags.join(' ')} ${code}`;
      if (works) assert.equal(run.output.trim(), sealedBy(['seal'], 'hello'), what);
      else assert.match(run.output, /ERR_REQUIRE_ESM/, what);
    }
  });

  // tsconfig.json resolves as Node does today; tsconfig.node.json as older
  // setups do, without the exports field.
  for (const config of ['tsconfig.json', 'tsconfig.node.json']) {
    it(`the declarations check under tsc --strict with a typed example (${config})`, () => {
      const run = sh('tsc', ['-p', config], project);
      assert.ok(run.ok, run.output);
    });
  }
});

describe('from a page served out of the installed project', () => {
  let server;
  let browser;
  let base;
  before(async () => {
    // The package as a bundler's site serves it for old pages: copied
    // whole into the public folder, here tovik/.
    cpSync(path.join(project, 'node_modules/tovik'), path.join(project, 'tovik'), { recursive: true });
    // A module under a name of its own, for data-tovik-src.
    mkdirSync(path.join(project, 'copy'));
    for (const ext of ['wasm', 'mjs']) {
      copyFileSync(
        path.join(project, `node_modules/tovik/tovik_wasm.${ext}`),
        path.join(project, `copy/module.${ext}`),
      );
    }
    server = await startServer({ roots: { '/': project } });
    base = `http://127.0.0.1:${server.address().port}`;
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'],
    });
  });
  after(async () => {
    await browser?.close();
    await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  });

  async function openPage(pagePath) {
    const page = await (await browser.newContext()).newPage();
    page.pageErrors = [];
    page.on('pageerror', (e) => page.pageErrors.push(e.message));
    page.on('console', (m) => m.type() === 'error' && page.pageErrors.push(m.text()));
    await page.goto(base + pagePath);
    return page;
  }
  const sealedHello = () => cases.texts.find((c) => c.text === 'hello').sealed;

  it('the element loads and replies', async () => {
    const page = await openPage('/element.html');
    const replies = await page.evaluate(async () => {
      await customElements.whenDefined('tovik-module');
      const el = document.createElement('tovik-module');
      const loaded = new Promise((resolve, reject) => {
        el.addEventListener('load', resolve);
        el.addEventListener('error', () => reject(new Error(el.lastError)));
      });
      const got = [];
      const two = new Promise((resolve) =>
        el.addEventListener('message', (e) => {
          if (got.push(e.data) === 2) resolve(got);
        }),
      );
      document.body.append(el);
      await loaded;
      el.postMessage('encrypt|hello');
      el.postMessage('getip');
      return [el instanceof window.TovikModuleElement, ...(await two)];
    });
    assert.deepEqual(replies, [true, `encrypted|${sealedHello()}`, 'locip|127.0.0.1']);
    assert.deepEqual(page.pageErrors, []);
  });

  it('request and ready settle with the replies and the load', async () => {
    const page = await openPage('/element.html');
    const result = await page.evaluate(async (sealed) => {
      await customElements.whenDefined('tovik-module');
      const el = document.createElement('tovik-module');
      const events = [];
      el.addEventListener('message', (e) => events.push(e.data));
      document.body.append(el);
      await el.ready;
      el.postMessage('getip');
      const replies = await Promise.all([el.request('encrypt|hello'), el.request(`decrypt|${sealed}`)]);
      const noReply = await el.request(42).then(
        () => 'fulfilled',
        (e) => e instanceof Error,
      );

      const broken = document.createElement('tovik-module');
      broken.src = '/nowhere/module.wasm';
      document.body.append(broken);
      const failed = await broken.ready.then(
        () => null,
        (e) => e.message === broken.lastError && e.message !== '',
      );
      return { replies, noReply, events, failed };
    }, sealedHello());
    assert.deepEqual(result.replies, [`encrypted|${sealedHello()}`, 'decrypted|hello']);
    assert.equal(result.noReply, true);
    // A message event goes out for every reply, in the order asked.
    assert.deepEqual(result.events, ['locip|127.0.0.1', ...result.replies]);
    assert.equal(result.failed, true);
    assert.deepEqual(page.pageErrors, []);
  });

  it('the codec runs in a module worker, loading its .wasm from beside it', async () => {
    const page = await openPage('/element.html');
    const text = 'héllo from a worker';
    const got = await page.evaluate(
      (t) =>
        new Promise((resolve, reject) => {
          const worker = new Worker('/codec-worker.mjs', { type: 'module' });
          worker.onmessage = (e) => resolve(e.data);
          worker.onerror = (e) => reject(new Error(e.message));
          worker.postMessage(t);
        }),
      text,
    );
    assert.deepEqual(got, {
      sealed: sealedBy(['seal'], Buffer.from(text)),
      opened: text,
      compressed: null,
    });
  });

  it('a page written for the plug-in works with tovik-embed.js added', async () => {
    const page = await openPage('/old-page.html');
    // The other embed's own load event reaches the listener too; it is not
    // the module's.
    await page.waitForFunction(() => window.log.filter((line) => !line.endsWith(' picture')).length >= 5);
    const state = await page.evaluate(() => {
      const el = document.getElementById('tovik');
      return {
        earlyIsLater: window.early === el,
        statusText: window.statusText,
        log: window.log.filter((line) => !line.endsWith(' picture')).sort(),
        attributes: Object.fromEntries([...el.attributes].map((a) => [a.name, a.value])),
        embeds: [...document.embeds].map((e) => e.id),
      };
    });
    // The embeds are the page's own, as the parser made them.
    assert.equal(state.earlyIsLater, true);
    assert.equal(state.statusText, 'SUCCESS');
    const errorLine = state.log.find((line) => line.startsWith('error missing '));
    assert.match(errorLine, /nowhere\/module\.wasm/);
    assert.deepEqual(
      state.log.filter((line) => line !== errorLine),
      ['load copy', 'load tovik', `tovik encrypted|${sealedHello()}`, 'tovik locip|127.0.0.1'],
    );
    assert.deepEqual(state.attributes, {
      name: 'nacl_module',
      id: 'tovik',
      class: 'module main',
      width: '0',
      height: '0',
      src: 'tovik.nmf',
      type: 'application/x-pnacl',
    });
    assert.deepEqual(state.embeds, ['tovik', 'copy', 'missing', 'picture']);
    assert.deepEqual(page.pageErrors, []);
  });
});
