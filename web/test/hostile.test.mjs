// hostile.test.mjs -- what a careless or hostile page can post or do to
// <tovik-module> elements, in headless Chromium: no value takes the module
// down, src never runs code, and moves, removals and unsendable values keep
// every message accounted for.

import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fixturesDir, useBrowser } from './harness.mjs';

const env = useBrowser();
before(() => {
  mkdirSync(fixturesDir, { recursive: true });
  writeFileSync(path.join(fixturesDir, 'not_a_module.wasm'), 'this is text, not a module\n');
});

describe('<tovik-module> against hostile pages', () => {
  it('survives values that claim huge sizes, and only answers strings', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const [a, b] = [make(), make()];
      const events = [];
      for (const element of [a, b]) {
        for (const type of ['crash', 'error']) element.addEventListener(type, () => events.push(type));
      }
      document.body.append(a, b);
      await Promise.all([a.ready, b.ready]);
      // A sparse array of 30 million holes, and a buffer too big for the
      // module to copy: neither holds a request.
      a.postMessage(new Array(30_000_000));
      a.postMessage(new ArrayBuffer(400e6));
      const replies = await ask(a, ['getip']);
      return { replies, other: await b.request('getip'), events, lastError: a.lastError };
    });
    assert.deepEqual(result, { replies: ['locip|127.0.0.1'], other: 'locip|127.0.0.1', events: [], lastError: '' });
  });

  it('loads nothing but a .wasm from src, and never runs it as a script', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const victim = make();
      document.body.append(victim);
      await victim.ready;
      const heard = [];
      victim.addEventListener('message', (e) => heard.push(e.data));
      // Were it imported as the loader, this would answer for every element.
      const forge =
        'for (let id = 0; id < 100; id++) self.postMessage({ op: "message", id, seq: 1, data: "forged" });' +
        ' export default () => new Promise(() => {});';
      const sources = [
        'data:text/javascript,' + encodeURIComponent(forge),
        'data:text/javascript,' + encodeURIComponent(forge) + '//.wasm',
        '/tovik_wasm.mjs',
        '/tovik.mjs?name=.wasm',
        '/fixtures/not_a_module.wasm',
      ];
      const outcomes = [];
      for (const src of sources) {
        const element = make({ src });
        document.body.append(element);
        outcomes.push(
          await element.ready.then(
            () => 'loaded',
            (e) => e.message,
          ),
        );
      }
      // Its own reply comes through; nothing else has.
      await victim.request('getip');
      return { outcomes, heard };
    });
    assert.deepEqual(result.heard, ['locip|127.0.0.1']);
    const [dataUrl, dataUrlNamedWasm, loader, query, notModule] = result.outcomes;
    for (const outcome of [dataUrl, dataUrlNamedWasm, loader, query]) {
      assert.match(outcome, /^src must name a \.wasm file over http or https: /);
    }
    assert.match(notModule, /not_a_module\.wasm is not a usable module: /);
  });

  it('keeps the instance and its pending replies when the element moves', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const [a, other] = [make(), document.createElement('div')];
      document.body.append(a, other);
      await a.ready;
      const events = [];
      for (const type of ['loadstart', 'load', 'abort']) a.addEventListener(type, () => events.push(type));
      const requests = ['getip', 'encrypt|', 'nope', 'decrypt|', 'getip'];
      const replies = ask(a, requests);
      other.append(a);
      return { replies: await replies, events, ready: (await a.ready) === a };
    });
    assert.deepEqual(result.replies, ['locip|127.0.0.1', 'encrypted|', 'unknown cmd', 'decrypted|', 'locip|127.0.0.1']);
    assert.deepEqual(result.events, []);
    assert.equal(result.ready, true);
  });

  // A lost reply leaves its request waiting: the timeout fails it.
  it(
    'keeps every reply when a move spans microtasks, and drops them when the element stays out',
    { timeout: 30e3 },
    async () => {
      const page = await env.newPage();
      const result = await page.evaluate(async () => {
        const [a, other] = [make(), document.createElement('div')];
        document.body.append(a, other);
        await a.ready;
        const requests = ['encrypt|1', 'encrypt|2', 'encrypt|3', 'getip'];
        const expected = [];
        for (const r of requests) expected.push(await a.request(r));
        // The first reply moves the element across an await: the replies that
        // arrive meanwhile wait for it.
        const events = [];
        let moves = 0;
        a.addEventListener('message', async (e) => {
          events.push(e.data);
          if (moves++ > 0) return;
          a.remove();
          await null;
          await null;
          other.append(a);
        });
        const replies = await Promise.all(requests.map((r) => a.request(r)));

        // Out across microtasks and not back by the end of the task: the
        // replies on their way are dropped and their requests reject.
        const b = make();
        document.body.append(b);
        await b.ready;
        const heard = [];
        b.addEventListener('message', (e) => {
          heard.push(e.data);
          b.remove();
        });
        const first = b.request('getip');
        const rest = ['encrypt|1', 'getip'].map((r) => outcome(b.request(r)));
        await first;
        return { expected, replies, events, moves, rest: await Promise.all(rest), heard };
      });
      assert.deepEqual(result.replies, result.expected);
      assert.deepEqual(result.events, result.expected);
      assert.equal(result.moves, 4);
      const aborted = { error: 'AbortError: the element was removed from the document' };
      assert.deepEqual(result.rest, [aborted, aborted]);
      assert.deepEqual(result.heard, ['locip|127.0.0.1']);
    },
  );

  it('refuses at postMessage what it cannot send, and the queue goes on', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const element = make();
      const thrown = [];
      const attempt = (value) => {
        try {
          element.postMessage(value);
        } catch (e) {
          thrown.push(e.name);
        }
      };
      let deep = [];
      for (let i = 0; i < 3000; i++) deep = [deep];
      // Queued before load: a deep value, then values no clone can copy.
      attempt('getip');
      attempt(deep);
      attempt(() => 'getip');
      attempt({ nested: Symbol('x') });
      attempt('encrypt|');
      const answered = [];
      element.addEventListener('message', (e) => answered.push(e.data));
      document.body.append(element);
      await element.request('nope');
      element.remove();
      attempt('getip');
      return { thrown, answered };
    });
    assert.deepEqual(result.thrown, ['DataCloneError', 'DataCloneError', 'InvalidStateError']);
    assert.deepEqual(result.answered, ['locip|127.0.0.1', 'encrypted|', 'unknown cmd']);
  });
});
