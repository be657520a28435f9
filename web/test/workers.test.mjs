// workers.test.mjs -- each <tovik-module> load runs in a worker of its own,
// in headless Chromium: no element waits behind another's long message, a
// worker ends with its load, a worker the page may not start fails the load
// instead of leaving it waiting, and a package from another origin, in a
// sandboxed frame or under Trusted Types still starts its worker.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import path from 'node:path';
import { distDir, fixturesDir, useBrowser } from './harness.mjs';
import { writeTrapModule } from './fixtures/trap-module.mjs';
import { startServer } from '../tools/serve.mjs';

const env = useBrowser();
// The package again, from another origin, as a CDN serves it.
let cdn;
before(async () => {
  writeTrapModule(distDir, path.join(fixturesDir, 'trap_module.wasm'));
  cdn = await startServer({ roots: { '/': distDir }, headers: { 'Access-Control-Allow-Origin': '*' } });
});
after(() => new Promise((resolve) => cdn.close(resolve)));

// countWorkers wraps the page's Worker so that window.workers.started and
// window.workers.ended count the workers started and terminated.
function countWorkers() {
  window.workers = { started: 0, ended: 0 };
  const Base = Worker;
  window.Worker = class extends Base {
    constructor(...args) {
      super(...args);
      workers.started++;
    }
    terminate() {
      workers.ended++;
      super.terminate();
    }
  };
}

describe('a worker for each element', () => {
  it("answers one element while another's 50 MB message is still being sealed", async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const [a, b] = [make(), make()];
      document.body.append(a, b);
      await Promise.all([a.ready, b.ready]);
      const order = [];
      const long = a.request('encrypt|' + 'x'.repeat(50e6)).then((reply) => {
        order.push('a');
        return reply.length;
      });
      const short = b.request('encrypt|' + 'y'.repeat(64)).then((reply) => {
        order.push('b');
        return reply;
      });
      const [longLength, shortReply] = await Promise.all([long, short]);
      return { order, longLength, shortReply, again: await a.request('getip') };
    });
    assert.deepEqual(result.order, ['b', 'a']);
    assert.match(result.shortReply, /^encrypted\|.{80,}$/);
    assert.ok(result.longLength > 50e6, `a's reply is ${result.longLength} characters`);
    assert.equal(result.again, 'locip|127.0.0.1');
  });

  it('ends the worker with the load: removed, removed while loading, failed, crashed', async () => {
    const page = await env.newPage();
    await page.evaluate(countWorkers);
    const result = await page.evaluate(async () => {
      const settle = (promise) =>
        promise.then(
          () => 'ok',
          (e) => e.name,
        );
      const counts = {};
      const step = async (name, run) => {
        const started = workers.started;
        const ended = workers.ended;
        await run();
        // Removals take effect once the task has ended.
        await new Promise((resolve) => setTimeout(resolve, 0));
        counts[name] = [workers.started - started, workers.ended - ended];
      };
      await step('used, then removed', async () => {
        const element = make();
        document.body.append(element);
        await element.request('encrypt|' + 'z'.repeat(1 << 20));
        element.remove();
      });
      await step('removed while loading', async () => {
        const element = make();
        document.body.append(element);
        const ready = settle(element.ready);
        element.remove();
        await ready;
      });
      await step('failed to load', async () => {
        const element = make({ src: '/no-such-module.wasm' });
        document.body.append(element);
        await settle(element.ready);
      });
      await step('crashed', async () => {
        const element = make({ src: '/fixtures/trap_module.wasm' });
        document.body.append(element);
        await element.ready;
        await settle(element.request('getip'));
      });
      const kept = make();
      await step('moved', async () => {
        const other = document.createElement('div');
        document.body.append(kept, other);
        await kept.ready;
        other.append(kept);
      });
      return { counts, reply: await kept.request('getip') };
    });
    assert.deepEqual(result.counts, {
      'used, then removed': [1, 1],
      'removed while loading': [1, 1],
      'failed to load': [1, 1],
      crashed: [1, 1],
      moved: [1, 0],
    });
    assert.equal(result.reply, 'locip|127.0.0.1');
  });

  // A page that hangs fails here by the timeout.
  it('fails the load, its ready and its requests when the page may not start a worker', { timeout: 30e3 }, async () => {
    // The page enforces Trusted Types and allows no policy, so the worker
    // cannot start: new Worker() throws at once.
    const page = await env.newPage('/test/trusted-types-none.html');
    const result = await page.evaluate(async () => {
      const outcome = (promise) =>
        promise.then(
          (value) => ({ value }),
          (e) => ({ error: `${e.name}: ${e.message}` }),
        );
      const runs = [];
      for (let i = 0; i < 2; i++) {
        const element = document.createElement('tovik-module');
        const trace = [];
        for (const type of ['loadstart', 'load', 'error', 'abort', 'loadend']) {
          element.addEventListener(type, () => trace.push(`${type}:${element.readyState}`));
        }
        const pending = outcome(element.request('getip'));
        document.body.append(element);
        const ready = await outcome(element.ready);
        runs.push({
          trace,
          ready,
          pending: await pending,
          after: await outcome(element.request('getip')),
          lastError: element.lastError,
        });
      }
      return runs;
    });
    for (const run of result) {
      assert.match(run.lastError, /^could not start the module's worker \(.*tovik-worker\.mjs: TypeError: .*"tovik"/);
      assert.deepEqual(run.trace, ['loadstart:1', 'error:4', 'loadend:4']);
      assert.deepEqual(run.ready, { error: `Error: ${run.lastError}` });
      assert.deepEqual(run.pending, { error: `Error: the module did not load: ${run.lastError}` });
      assert.deepEqual(run.after, run.pending);
    }
    assert.deepEqual(page.pageErrors, []);
  });

  it(
    'starts its worker through a policy of its own on a page that enforces Trusted Types',
    { timeout: 30e3 },
    async () => {
      const page = await env.newPage('/test/trusted-types.html');
      const replies = await page.evaluate(async () => {
        const elements = [0, 1].map(() => document.createElement('tovik-module'));
        document.body.append(...elements);
        return Promise.all(elements.map((element) => element.request('getip')));
      });
      assert.deepEqual(replies, ['locip|127.0.0.1', 'locip|127.0.0.1']);
      assert.deepEqual(page.pageErrors, []);
    },
  );

  it('runs its worker when the package comes from another origin', { timeout: 30e3 }, async () => {
    const from = `http://127.0.0.1:${cdn.address().port}`;
    const page = await env.newPage(`/test/package-from.html?package=${encodeURIComponent(from)}`);
    const result = await page.evaluate(async () => {
      const element = document.createElement('tovik-module');
      document.body.append(element);
      return { src: element.src, reply: await element.request('getip') };
    });
    assert.equal(new URL(result.src).origin, from);
    assert.equal(result.reply, 'locip|127.0.0.1');
    assert.deepEqual(page.pageErrors, []);
  });

  it('runs its worker in a sandboxed frame, whose page has no origin', { timeout: 30e3 }, async () => {
    const from = `http://127.0.0.1:${cdn.address().port}`;
    const page = await env.newPage(`/test/sandboxed.html?package=${encodeURIComponent(from)}`);
    const frame = await (await page.waitForSelector('iframe')).contentFrame();
    await frame.waitForFunction(() => customElements.get('tovik-module') !== undefined);
    const result = await frame.evaluate(async () => {
      const element = document.createElement('tovik-module');
      document.body.append(element);
      const reply = await element.request('getip').catch((e) => e.message);
      return { origin: self.origin, reply };
    });
    assert.deepEqual(result, { origin: 'null', reply: 'locip|127.0.0.1' });
    assert.deepEqual(page.pageErrors, []);
  });
});
