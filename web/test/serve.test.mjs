// serve.test.mjs -- the demo server against requests and files that once
// took it down or out of its folder: every failure gets a status and the
// server goes on, dropped downloads free their files, and nothing outside
// the folder or hidden in it is served.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer as createNetServer } from 'node:net';
import { request } from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { startServer } from '../tools/serve.mjs';

let dir;
let server;
let socketServer;
let base;

// A served folder with a file of each kind the server has to refuse or
// survive, and a secret beside it that must stay out of reach.
before(async () => {
  dir = mkdtempSync(path.join(os.tmpdir(), 'tovik-serve-'));
  const root = path.join(dir, 'root');
  mkdirSync(path.join(root, 'sub', 'index.html'), { recursive: true });
  mkdirSync(path.join(root, '.hidden'));
  writeFileSync(path.join(dir, 'secret.txt'), 'secret');
  writeFileSync(path.join(root, 'index.html'), '<!doctype html>');
  writeFileSync(path.join(root, 'tovik.mjs'), 'export {};');
  writeFileSync(path.join(root, 'module.wasm'), '\0asm');
  writeFileSync(path.join(root, '.env'), 'TOKEN=1');
  writeFileSync(path.join(root, '.hidden', 'file.txt'), 'hidden');
  writeFileSync(path.join(root, 'big.bin'), Buffer.alloc(16 << 20));
  symlinkSync(path.join(dir, 'secret.txt'), path.join(root, 'link-out.txt'));
  symlinkSync(dir, path.join(root, 'dir-out'));
  symlinkSync(path.join(root, 'tovik.mjs'), path.join(root, 'link-in.mjs'));
  symlinkSync('loop', path.join(root, 'loop'));
  // A socket: stat succeeds, opening it fails.
  socketServer = createNetServer();
  await new Promise((resolve) => socketServer.listen(path.join(root, 'socket.js'), resolve));
  server = await startServer({ roots: { '/': root } });
  base = `http://127.0.0.1:${server.address().port}`;
});

after(async () => {
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  await new Promise((resolve) => (socketServer ? socketServer.close(resolve) : resolve()));
  rmSync(dir, { recursive: true, force: true });
});

async function get(urlPath, method = 'GET') {
  const response = await fetch(base + urlPath, { method, redirect: 'manual' });
  return { status: response.status, headers: response.headers, body: await response.text() };
}

describe('serve.mjs', () => {
  it('serves files with their types and nosniff, on loopback only', async () => {
    const cases = [
      ['/', 'text/html; charset=utf-8', '<!doctype html>'],
      ['/tovik.mjs', 'text/javascript; charset=utf-8', 'export {};'],
      ['/link-in.mjs', 'text/javascript; charset=utf-8', 'export {};'],
      ['/module.wasm', 'application/wasm', '\0asm'],
    ];
    for (const [urlPath, type, body] of cases) {
      const response = await get(urlPath);
      assert.equal(response.status, 200, urlPath);
      assert.equal(response.headers.get('content-type'), type, urlPath);
      assert.equal(response.headers.get('x-content-type-options'), 'nosniff', urlPath);
      assert.equal(response.body, body, urlPath);
    }
    assert.equal(server.address().address, '127.0.0.1');
  });

  it('answers every failure with a status and goes on serving', async () => {
    const cases = [
      ['/no-such-file', 404],
      ['/.env', 404],
      ['/.hidden/file.txt', 404],
      ['/link-out.txt', 404],
      ['/dir-out/secret.txt', 404],
      ['/dir-out/', 404],
      ['/..%2fsecret.txt', 403],
      ['/sub/', 404], // its index.html is a folder
      ['/sub/index.html', 301],
      ['/loop', 500],
      ['/socket.js', 500],
      ['/%E0%A4%A', 400],
    ];
    for (const [urlPath, status] of cases) {
      const response = await get(urlPath);
      assert.equal(response.status, status, urlPath);
      assert.doesNotMatch(response.body, /secret|TOKEN|hidden/, urlPath);
      assert.equal(response.headers.get('x-content-type-options'), 'nosniff', urlPath);
    }
    assert.equal((await get('/tovik.mjs', 'POST')).status, 405);
    assert.equal((await get('/tovik.mjs')).status, 200);
  });

  it('puts the headers it was given on files and failures alike', async () => {
    const isolating = await startServer({
      roots: { '/': path.join(dir, 'root') },
      headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
    });
    try {
      const port = isolating.address().port;
      for (const [urlPath, status] of [
        ['/tovik.mjs', 200],
        ['/no-such-file', 404],
      ]) {
        const response = await fetch(`http://127.0.0.1:${port}${urlPath}`);
        assert.equal(response.status, status, urlPath);
        assert.equal(response.headers.get('cross-origin-opener-policy'), 'same-origin', urlPath);
        assert.equal(response.headers.get('cross-origin-embedder-policy'), 'require-corp', urlPath);
      }
      assert.equal((await get('/tovik.mjs')).headers.get('cross-origin-opener-policy'), null);
    } finally {
      await new Promise((resolve) => isolating.close(resolve));
    }
  });

  it('closes the file of every download dropped half-way', async () => {
    const openFiles = () => readdirSync('/proc/self/fd').length;
    const before = openFiles();
    for (let i = 0; i < 500; i++) {
      await new Promise((resolve, reject) => {
        const req = request(`${base}/big.bin`, (res) => {
          res.once('data', () => {
            req.destroy();
            resolve();
          });
        });
        req.on('error', (e) => (e.code === 'ECONNRESET' ? resolve() : reject(e)));
        req.end();
      });
    }
    // Give the server a moment to see the last connections close.
    for (let tries = 0; tries < 50 && openFiles() > before + 10; tries++) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.ok(openFiles() <= before + 10, `${openFiles() - before} more files open after 500 dropped downloads`);
    assert.equal((await get('/tovik.mjs')).status, 200);
  });
});
