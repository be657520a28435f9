// batching.test.mjs -- records between the page and the module's worker
// travel in batches both ways, while each reply is still dispatched on its
// own, in order.

import assert from 'node:assert/strict';
import { it } from 'node:test';
import { useBrowser } from './harness.mjs';

const env = useBrowser();

it('sends the messages of one task together and takes replies in batches', async () => {
  const page = await env.newPage();
  const result = await page.evaluate(async () => {
    // Count the records that cross between the page and the worker (a
    // batch starts with its count), from before the worker exists.
    const toWorker = [];
    const fromWorker = [];
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (records, transfer) {
      toWorker.push(Array.isArray(records) ? records[0] : -1);
      return post.call(this, records, transfer);
    };
    const onmessage = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage');
    Object.defineProperty(Worker.prototype, 'onmessage', {
      configurable: true,
      get() { return onmessage.get.call(this); },
      set(handler) {
        onmessage.set.call(this, (event) => {
          fromWorker.push(Array.isArray(event.data) ? event.data[0] : -1);
          handler(event);
        });
      },
    });
    const element = make();
    document.body.append(element);
    await element.ready;
    toWorker.length = 0;
    fromWorker.length = 0;

    const count = 600;
    const requests = Array.from({ length: count }, (_, i) => `encrypt|${i}`);
    const replies = await ask(element, requests);
    const one = await element.request('encrypt|0');
    // The same requests one at a time, for the order.
    const expected = [];
    for (const r of requests) expected.push(await element.request(r));
    return { toWorker: toWorker.slice(0, 2), fromWorker: fromWorker.slice(0, 4), replies, one, expected };
  });
  // One message for the 600 posts, then one for the lone request.
  assert.deepEqual(result.toWorker, [600, 1]);
  // Replies in batches of at most 256 records: 600 replies, then 1.
  assert.deepEqual(result.fromWorker, [256, 256, 88, 1]);
  assert.equal(result.replies[0], result.one);
  assert.deepEqual(result.replies, result.expected);
  assert.deepEqual(page.pageErrors, []);
});
