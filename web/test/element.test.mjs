// element.test.mjs -- the <tovik-module> element in headless Chromium:
// ordering, non-string values, two elements, lifecycle, failed loads,
// crashes and event propagation.

import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { distDir, fixturesDir, useBrowser } from './harness.mjs';
import { writeTrapModule } from './fixtures/trap-module.mjs';

const env = useBrowser();
before(() => writeTrapModule(distDir, path.join(fixturesDir, 'trap_module.wasm')));

describe('<tovik-module>', () => {
  it('answers in request order, messages posted before load included', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const requests = Array.from({ length: 40 }, (_, i) => `encrypt|message ${i}`);
      // The expected replies, asked one at a time of an element that has loaded.
      const reference = make();
      document.body.append(reference);
      await loaded(reference);
      const expected = [];
      for (const r of requests) expected.push(...(await ask(reference, [r])));

      // Half posted before the element is even in the document, half while
      // it is still loading.
      const element = make();
      const replies = [];
      const marks = [];
      let syncReply = false;
      element.addEventListener('message', (event) => {
        replies.push(event.data);
        // A microtask queued by the previous reply's listener has run
        // before this reply is dispatched.
        marks.push(replies.length === 1 || marks.at(-1) === 'flushed' ? 'ok' : 'not flushed');
        queueMicrotask(() => {
          marks[marks.length - 1] = 'flushed';
        });
      });
      for (const r of requests.slice(0, 20)) element.postMessage(r);
      document.body.append(element);
      let inside = true;
      element.addEventListener(
        'message',
        () => {
          if (inside) syncReply = true;
        },
        { once: true },
      );
      for (const r of requests.slice(20)) element.postMessage(r);
      inside = false;
      await new Promise((resolve) => {
        const poll = () => (replies.length >= requests.length ? resolve() : setTimeout(poll, 5));
        poll();
      });
      return { expected, replies, marks, syncReply };
    });
    assert.equal(result.replies.length, 40);
    assert.deepEqual(result.replies, result.expected);
    assert.match(result.replies[0], /^encrypted\|.+/);
    assert.equal(result.syncReply, false);
    assert.ok(
      result.marks.every((m) => m !== 'not flushed'),
      `a reply came before the last one's microtasks ran: ${result.marks}`,
    );
    assert.deepEqual(page.pageErrors, []);
  });

  it('keeps the page running while a long message is handled', async () => {
    const page = await env.newPage();
    const { ticks, reply } = await page.evaluate(async () => {
      const element = make();
      document.body.append(element);
      await loaded(element);
      // Timers go on firing while the module works, if it works elsewhere.
      let ticks = 0;
      let done = false;
      const tick = () => {
        if (!done) {
          ticks++;
          setTimeout(tick, 0);
        }
      };
      const replied = ask(element, ['encrypt|' + 'long text '.repeat(1 << 21)]);
      tick();
      const [reply] = await replied;
      done = true;
      return { ticks, reply: reply.slice(0, 10) };
    });
    assert.equal(reply, 'encrypted|');
    assert.ok(ticks >= 3, `only ${ticks} timer ticks while the module worked`);
  });

  it('answers no value that is not a string, and goes on answering strings', async () => {
    const page = await env.newPage();
    const replies = await page.evaluate(async () => {
      const element = make();
      document.body.append(element);
      const cyclic = { name: 'getip' };
      cyclic.self = cyclic;
      const values = [
        5,
        -7,
        2 ** 40,
        1.5,
        NaN,
        true,
        false,
        null,
        undefined,
        ['getip'],
        { getip: 'getip' },
        cyclic,
        new ArrayBuffer(8),
        new TextEncoder().encode('getip'),
      ];
      return ask(element, [...values, 'getip', ...values, 'encrypt|']);
    });
    assert.deepEqual(replies, ['locip|127.0.0.1', 'encrypted|']);
  });

  it('gives each element its own instance and only its own replies', async () => {
    const page = await env.newPage();
    const { a, b } = await page.evaluate(async () => {
      const [a, b] = [make(), make()];
      document.body.append(a, b);
      const gotA = ask(a, ['getip', 'encrypt|', 'nope', 'getip']);
      const gotB = ask(b, ['decrypt|', 'getip']);
      return { a: await gotA, b: await gotB };
    });
    assert.deepEqual(a, ['locip|127.0.0.1', 'encrypted|', 'unknown cmd', 'locip|127.0.0.1']);
    assert.deepEqual(b, ['decrypted|', 'locip|127.0.0.1']);
  });

  it('goes through loadstart, progress, load, loadend with readyState 1, 3, 4', async () => {
    const page = await env.newPage();
    const { trace, src } = await page.evaluate(async () => {
      const element = make();
      const trace = [`initial:${element.readyState}`];
      for (const type of ['loadstart', 'progress', 'load', 'error', 'abort', 'loadend']) {
        element.addEventListener(type, (e) => {
          trace.push(`${type}:${element.readyState}`);
          if (type === 'progress') trace.push(`bytes:${e.lengthComputable}:${e.loaded}:${e.total}`);
        });
      }
      document.body.append(element);
      await new Promise((resolve) => element.addEventListener('loadend', resolve));
      return { trace, src: element.src };
    });
    // The default build: the SIMD128 one where the browser has SIMD128.
    const size = readFileSync(path.join(distDir, path.basename(new URL(src).pathname))).length;
    const progress = trace.filter((t) => t.startsWith('progress'));
    assert.ok(progress.length >= 1);
    assert.deepEqual(
      trace.filter((t) => !t.startsWith('progress') && !t.startsWith('bytes')),
      ['initial:undefined', 'loadstart:1', 'load:4', 'loadend:4'],
    );
    assert.equal(trace[1], 'loadstart:1');
    assert.ok(
      progress.every((t) => t === 'progress:3'),
      trace.join(' '),
    );
    assert.equal(trace.filter((t) => t.startsWith('bytes')).at(-1), `bytes:true:${size}:${size}`);
    assert.equal(trace.at(-2), 'load:4');
  });

  it('reports a module that cannot be fetched with error, lastError and loadend', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const element = make({ src: '/no-such-module.wasm' });
      const trace = [];
      for (const type of ['loadstart', 'progress', 'load', 'error', 'abort', 'loadend']) {
        element.addEventListener(type, () => trace.push(`${type}:${element.readyState}`));
      }
      let replies = 0;
      element.addEventListener('message', () => replies++);
      element.postMessage('getip');
      document.body.append(element);
      await new Promise((resolve) => element.addEventListener('loadend', resolve));
      element.postMessage('getip');
      // A working element asked afterwards shows that the queue has drained.
      const other = make();
      document.body.append(other);
      await ask(other, ['getip']);
      return { trace, lastError: element.lastError, replies };
    });
    assert.deepEqual(result.trace, ['loadstart:1', 'error:4', 'loadend:4']);
    assert.match(result.lastError, /no-such-module\.wasm.*404/);
    assert.equal(result.replies, 0);
  });

  it('reports a file that is not a module as an error', async () => {
    const page = await env.newPage();
    const lastError = await page.evaluate(async () => {
      const element = make({ src: '/index.html' });
      document.body.append(element);
      return loaded(element).then(
        () => 'loaded',
        (e) => e.message,
      );
    });
    assert.match(lastError, /index/);
    assert.notEqual(lastError, 'loaded');
  });

  it('aborts a load when the element leaves the page first', async () => {
    const page = await env.newPage();
    const trace = await page.evaluate(async () => {
      const element = make();
      const trace = [];
      for (const type of ['loadstart', 'progress', 'load', 'error', 'abort', 'loadend']) {
        element.addEventListener(type, () => trace.push(`${type}:${element.readyState}`));
      }
      document.body.append(element);
      element.remove();
      await new Promise((resolve) => element.addEventListener('loadend', resolve));
      // Give a late load a chance to show up.
      const other = make();
      document.body.append(other);
      await loaded(other);
      return trace;
    });
    assert.deepEqual(trace, ['loadstart:1', 'abort:4', 'loadend:4']);
  });

  it('takes properties set before the element was defined through its own accessors', async () => {
    const page = await env.newPage('/test/early.html');
    const result = await page.evaluate(async () => {
      const parsed = document.getElementById('parsed');
      const reply = await parsed.request('getip');
      document.body.append(made);
      return {
        own: ['src', 'readyState'].filter((name) => Object.hasOwn(parsed, name) || Object.hasOwn(made, name)),
        parsed: { src: parsed.src, attribute: parsed.getAttribute('src'), readyState: parsed.readyState, reply },
        made: { attribute: made.getAttribute('src'), ready: await made.ready.catch((e) => e.message) },
      };
    });
    assert.deepEqual(result, {
      own: [],
      parsed: {
        src: `${env.base}/tovik_wasm.wasm`,
        attribute: '/tovik_wasm.wasm',
        readyState: 4,
        reply: 'locip|127.0.0.1',
      },
      made: { attribute: '/no-such-module.wasm', ready: result.made.ready },
    });
    assert.match(result.made.ready, /no-such-module\.wasm.*404/);
    assert.deepEqual(page.pageErrors, []);
  });

  it('loads anew when src changes: after load, while loading, after a failure and while moved', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const element = make();
      const trace = [];
      for (const type of ['loadstart', 'load', 'error', 'abort', 'loadend']) {
        element.addEventListener(type, () => trace.push(type));
      }
      const settled = (promise) =>
        promise.then(
          () => 'loaded',
          (e) => `${e.name}: ${e.message}`,
        );
      const steps = {};
      const step = async (name, run) => {
        trace.length = 0;
        const result = await run();
        steps[name] = { trace: [...trace], src: element.src, ...result };
      };
      document.body.append(element);
      await element.ready;
      await step('after load', async () => {
        const pending = outcome(element.request('encrypt|' + 'x'.repeat(1 << 20)));
        element.src = '/no-such-module.wasm';
        return { pending: await pending, ready: await settled(element.ready), lastError: element.lastError };
      });
      await step('after a failure', async () => {
        element.src = '/tovik_wasm.wasm';
        return { ready: await settled(element.ready), reply: await element.request('getip') };
      });
      await step('while loading', async () => {
        element.src = '/no-such-module.wasm';
        const first = settled(element.ready);
        element.src = '/tovik_wasm_simd.wasm';
        return { first: await first, ready: await settled(element.ready), reply: await element.request('getip') };
      });
      await step('while moved', async () => {
        const other = document.createElement('div');
        document.body.append(other);
        element.remove();
        element.src = '/tovik_wasm.wasm';
        other.append(element);
        return { ready: await settled(element.ready), reply: await element.request('getip') };
      });
      return steps;
    });
    const base = env.base;
    const notFound = result['after load'].lastError;
    assert.match(notFound, /no-such-module\.wasm.*404/);
    const replaced = { error: 'AbortError: src changed, so the module was replaced' };
    const reloaded = { ready: 'loaded', reply: 'locip|127.0.0.1' };
    assert.deepEqual(result, {
      'after load': {
        trace: ['loadstart', 'error', 'loadend'],
        src: `${base}/no-such-module.wasm`,
        pending: replaced,
        ready: `Error: ${notFound}`,
        lastError: notFound,
      },
      'after a failure': { trace: ['loadstart', 'load', 'loadend'], src: `${base}/tovik_wasm.wasm`, ...reloaded },
      'while loading': {
        trace: ['loadstart', 'abort', 'loadend', 'loadstart', 'load', 'loadend'],
        src: `${base}/tovik_wasm_simd.wasm`,
        first: 'AbortError: src changed, so the module was replaced',
        ...reloaded,
      },
      'while moved': { trace: ['loadstart', 'load', 'loadend'], src: `${base}/tovik_wasm.wasm`, ...reloaded },
    });
  });

  it('does not bubble its events: capturing listeners on ancestors see them, bubbling ones do not', async () => {
    const page = await env.newPage();
    const seen = await page.evaluate(async () => {
      const parent = document.createElement('div');
      document.body.append(parent);
      const seen = { capture: [], bubble: [], window: [], bubbles: [] };
      const types = ['loadstart', 'progress', 'load', 'loadend', 'message'];
      for (const type of types) {
        parent.addEventListener(
          type,
          (e) => {
            seen.capture.push(type);
            seen.bubbles.push(e.bubbles);
          },
          true,
        );
        parent.addEventListener(type, () => seen.bubble.push(type));
        window.addEventListener(type, () => seen.window.push(type));
      }
      const element = make();
      parent.append(element);
      await ask(element, ['getip']);
      return seen;
    });
    assert.deepEqual([...new Set(seen.capture)].sort(), ['load', 'loadend', 'loadstart', 'message', 'progress']);
    assert.deepEqual(seen.bubble, []);
    assert.deepEqual(seen.window, []);
    assert.ok(seen.bubbles.every((b) => b === false));
  });

  it('reports a module that traps with crash and exitStatus, and other modules go on', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const crashing = make({ src: '/fixtures/trap_module.wasm' });
      const healthy = make();
      document.body.append(crashing, healthy);
      await Promise.all([loaded(crashing), loaded(healthy)]);
      const events = [];
      crashing.addEventListener('message', (e) => events.push(`message:${e.data}`));
      const crashed = new Promise((resolve) =>
        crashing.addEventListener('crash', (e) => {
          events.push(`crash:${e.bubbles}`);
          resolve();
        }),
      );
      crashing.postMessage('getip');
      await crashed;
      crashing.postMessage('getip');
      const after = await ask(healthy, ['getip']);
      return { events, exitStatus: crashing.exitStatus, lastError: crashing.lastError, after };
    });
    assert.deepEqual(result.events, ['crash:false']);
    assert.equal(result.exitStatus, -1);
    assert.match(result.lastError, /^the module crashed \(RuntimeError: unreachable\)/);
    assert.deepEqual(result.after, ['locip|127.0.0.1']);
  });
});
