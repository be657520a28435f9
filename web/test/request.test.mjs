// request.test.mjs -- the element's promise API in headless Chromium:
// request() against the replies it stands for, and ready against the load.

import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import path from 'node:path';
import { distDir, fixturesDir, useBrowser } from './harness.mjs';
import { writeTrapModule } from './fixtures/trap-module.mjs';

const env = useBrowser();
before(() => writeTrapModule(distDir, path.join(fixturesDir, 'trap_module.wasm')));

describe('request()', () => {
  it('gives each message its own reply, however many others got none', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const element = make();
      const events = [];
      element.addEventListener('message', (e) => events.push(e.data));
      // Posted before load, while loading and after, mixed with postMessage
      // and with values that get no reply.
      const early = [outcome(element.request('getip')), outcome(element.request(5))];
      element.postMessage('encrypt|');
      document.body.append(element);
      const mid = [outcome(element.request(['getip'])), outcome(element.request('nope'))];
      await element.ready;
      element.postMessage({ getip: 1 });
      const late = [outcome(element.request(new ArrayBuffer(4))), outcome(element.request('decrypt|'))];
      return { outcomes: await Promise.all([...early, ...mid, ...late]), events };
    });
    const noReply = { error: 'Error: the message got no reply' };
    assert.deepEqual(result.outcomes, [
      { value: 'locip|127.0.0.1' },
      noReply,
      noReply,
      { value: 'unknown cmd' },
      noReply,
      { value: 'decrypted|' },
    ]);
    assert.deepEqual(result.events, ['locip|127.0.0.1', 'encrypted|', 'unknown cmd', 'decrypted|']);
  });

  it('gives null for a reply that is not text, and text again after it', async () => {
    const page = await env.newPage();
    const replies = await page.evaluate(async () => {
      const element = make();
      document.body.append(element);
      // A sealed text that opens to bytes which are not UTF-8.
      return Promise.all([element.request('decrypt|/////w=='), element.request('getip')]);
    });
    assert.deepEqual(replies, [null, 'locip|127.0.0.1']);
  });

  it('rejects when the module fails to load, crashes or the element leaves first', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const missing = make({ src: '/no-such-module.wasm' });
      const beforeLoad = outcome(missing.request('getip'));
      document.body.append(missing);
      const failed = {
        ready: await outcome(missing.ready),
        pending: await beforeLoad,
        after: await outcome(missing.request('getip')),
        lastError: missing.lastError,
      };

      const crashing = make({ src: '/fixtures/trap_module.wasm' });
      document.body.append(crashing);
      await crashing.ready;
      const crashed = {
        pending: await outcome(crashing.request('getip')),
        after: await outcome(crashing.request('getip')),
      };

      const leaving = make();
      document.body.append(leaving);
      await leaving.ready;
      const pending = outcome(leaving.request('encrypt|' + 'x'.repeat(1 << 20)));
      leaving.remove();
      const removed = { pending: await pending, after: await outcome(leaving.request('getip')) };
      return { failed, crashed, removed };
    });
    const { failed, crashed, removed } = result;
    assert.match(failed.lastError, /no-such-module\.wasm.*404/);
    assert.deepEqual(failed.ready, { error: `Error: ${failed.lastError}` });
    assert.deepEqual(failed.pending, { error: `Error: the module did not load: ${failed.lastError}` });
    assert.deepEqual(failed.after, failed.pending);
    assert.match(crashed.pending.error, /^Error: the module crashed \(RuntimeError: unreachable\)$/);
    assert.deepEqual(crashed.after, crashed.pending);
    assert.deepEqual(removed.pending, { error: 'AbortError: the element was removed from the document' });
    assert.deepEqual(removed.after, { error: 'InvalidStateError: the element has been removed from the document' });
  });

  // A request left waiting fails here by the timeout.
  it(
    'rejects on an element not in a document by the end of the task, and sends nothing for it',
    { timeout: 30e3 },
    async () => {
      const page = await env.newPage();
      const result = await page.evaluate(async () => {
        const places = {
          alone: () => make(),
          'in a detached div': () => document.createElement('div').appendChild(make()),
          'in a fragment': () => document.createDocumentFragment().appendChild(make()),
        };
        const outcomes = {};
        for (const [place, build] of Object.entries(places)) outcomes[place] = await outcome(build().request('getip'));
        // Put in the page a task later: what was posted goes, what was
        // requested does not.
        const late = make();
        const heard = [];
        late.addEventListener('message', (e) => heard.push(e.data));
        const withdrawn = outcome(late.request('encrypt|'));
        late.postMessage('decrypt|');
        await new Promise((resolve) => setTimeout(resolve, 0));
        document.body.append(late);
        return { outcomes, withdrawn: await withdrawn, reply: await late.request('getip'), heard };
      });
      const refused = { error: 'InvalidStateError: the element is not in a document, so no module can answer' };
      assert.deepEqual(result, {
        outcomes: {
          alone: refused,
          'in a detached div': refused,
          'in a fragment': refused,
        },
        withdrawn: refused,
        reply: 'locip|127.0.0.1',
        heard: ['decrypted|', 'locip|127.0.0.1'],
      });
    },
  );

  it('rejects, with a warning, a message the module ran out of memory on, and goes on', async () => {
    const page = await env.newPage();
    const warnings = [];
    page.on('console', (m) => m.type() === 'warning' && warnings.push(m.text()));
    const result = await page.evaluate(async () => {
      const element = make();
      document.body.append(element);
      // Far more than the module's memory holds, once copied on its way.
      const big = await outcome(element.request('encrypt|' + 'a'.repeat(300e6)));
      return { big, after: await element.request('getip') };
    });
    assert.match(result.big.error, /^Error: the message got no reply: .+/);
    assert.equal(result.after, 'locip|127.0.0.1');
    assert.equal(warnings.length, 1, warnings.join('\n'));
    assert.match(warnings[0], /got no reply/);
  });
});

describe('ready', () => {
  it('resolves to the element once loaded, and anew after it is put back', async () => {
    const page = await env.newPage();
    const result = await page.evaluate(async () => {
      const element = make();
      const first = element.ready;
      document.body.append(element);
      const same = (await first) === element;
      element.remove();
      await new Promise((resolve) => setTimeout(resolve, 0));
      const second = element.ready;
      document.body.append(element);
      return {
        same,
        fresh: second !== first,
        again: (await second) === element,
        reply: await element.request('getip'),
      };
    });
    assert.deepEqual(result, { same: true, fresh: true, again: true, reply: 'locip|127.0.0.1' });
  });

  it('rejects with an AbortError when the element leaves while loading', async () => {
    const page = await env.newPage();
    const ready = await page.evaluate(async () => {
      const element = make();
      document.body.append(element);
      const ready = element.ready;
      element.remove();
      return outcome(ready);
    });
    assert.deepEqual(ready, { error: 'AbortError: the element was removed from the document' });
  });
});
