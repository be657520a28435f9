// serve.mjs -- serves a folder (by default dist/web) on 127.0.0.1 with the
// content types browsers insist on for modules and WebAssembly.
//
//   node web/serve.mjs [--port N] [--root DIR]
//
// Also imported by the browser tests, which serve their own pages beside it.
// Files go out through the `send` package (ranges, conditional requests, and
// a read stream that is closed when a download is dropped). On top of it:
// nothing but GET and HEAD, no dotfiles, nothing that resolves (symlinks
// included) outside the served folder, and every failure answered with a
// status while the server goes on.

import { realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import send from 'send';

const kContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};

// within says whether |file| is |root| or lies inside it.
function within(root, file) {
  const relative = path.relative(root, file);
  return relative === '' || (!relative.startsWith('..') && !path.isAbsolute(relative));
}

// escapes says whether |file|, or the index.html it stands for when it is a
// folder, resolves outside |realRoot|. A path that does not exist does not
// escape: send answers it with 404.
async function escapes(realRoot, file) {
  let real;
  try {
    real = await realpath(file);
  } catch {
    return false;
  }
  if (!within(realRoot, real)) return true;
  try {
    if ((await stat(real)).isDirectory()) return escapes(realRoot, path.join(real, 'index.html'));
  } catch {
    // send reports it.
  }
  return false;
}

// startServer serves each folder of |roots| under its URL prefix ('/' for the
// first). Resolves to the listening server once it accepts connections;
// port 0 picks a free port (see server.address().port).
export async function startServer({ roots, port = 0 }) {
  const mounts = await Promise.all(Object.entries(roots).map(async ([prefix, root]) => {
    const resolved = path.resolve(root);
    return { prefix, root: resolved, realRoot: await realpath(resolved).catch(() => resolved) };
  }));
  mounts.sort((a, b) => b.prefix.length - a.prefix.length);

  const server = createServer((req, res) => {
    res.setHeader('X-Content-Type-Options', 'nosniff');
    handle(mounts, req, res).catch(() => fail(res, 500));
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

async function handle(mounts, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.setHeader('Allow', 'GET, HEAD');
    return fail(res, 405);
  }
  let pathname;
  try {
    pathname = new URL(req.url, 'http://127.0.0.1').pathname;
    decodeURIComponent(pathname);
  } catch {
    return fail(res, 400);
  }
  const mount = mounts.find(({ prefix }) => pathname.startsWith(prefix));
  if (!mount) return fail(res, 404);
  const rest = '/' + pathname.slice(mount.prefix.length).replace(/^\/+/, '');
  // send refuses a path that climbs out; a symlink that leads out is ours
  // to catch.
  const file = path.join(mount.root, decodeURIComponent(rest));
  if (within(mount.root, file) && await escapes(mount.realRoot, file)) return fail(res, 404);

  send(req, rest, { root: mount.root, dotfiles: 'ignore', index: ['index.html'], cacheControl: false })
    .on('headers', (response, file) => {
      response.setHeader('Content-Type', kContentTypes[path.extname(file)] ?? 'application/octet-stream');
      response.setHeader('Cache-Control', 'no-cache');
    })
    .on('directory', (response) => {
      // A folder is served by its index.html, reached with a trailing slash.
      response.statusCode = 301;
      response.setHeader('Location', pathname + '/');
      response.end();
    })
    .on('error', (error) => fail(res, error.status ?? 500))
    .pipe(res);
}

function fail(res, status) {
  // A download that failed half-way cannot take a status any more.
  if (res.headersSent) return res.destroy();
  const text = { 400: 'bad request', 403: 'forbidden', 404: 'not found', 405: 'method not allowed' }[status]
    ?? 'server error';
  res.statusCode = status;
  res.setHeader('Content-Type', 'text/plain; charset=utf-8');
  res.setHeader('X-Content-Type-Options', 'nosniff');
  res.end(`${text}\n`);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  let root = path.resolve(here, '../dist/web');
  let port = 8080;
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--root') root = path.resolve(args[++i]);
    else {
      console.error(`usage: serve.mjs [--port N] [--root DIR]`);
      process.exit(2);
    }
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('serve.mjs: --port takes a number from 0 to 65535');
    process.exit(2);
  }
  const server = await startServer({ roots: { '/': root }, port });
  console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
