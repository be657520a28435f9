// batching.test.mjs -- records between the page and the module's worker
// travel in batches both ways, while each reply is still dispatched on its
// own, in order.

import assert from 'node:assert/strict';
import { it } from 'node:test';
import { kBatchRecords, kOutboxChars } from '../package/records.mjs';
import { mixedText, useBrowser } from './harness.mjs';

const env = useBrowser();

// watchBatches keeps, in the page, what crosses between the page and the
// worker from before the worker exists: window.toWorker gets the record
// count of each batch to the worker, window.fromWorker each batch back.
function watchBatches() {
  window.toWorker = [];
  window.fromWorker = [];
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (records, transfer) {
    window.toWorker.push(Array.isArray(records) ? records[0] : -1);
    return post.call(this, records, transfer);
  };
  const onmessage = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage');
  Object.defineProperty(Worker.prototype, 'onmessage', {
    configurable: true,
    get() {
      return onmessage.get.call(this);
    },
    set(handler) {
      onmessage.set.call(this, (event) => {
        window.fromWorker.push(event.data);
        handler(event);
      });
    },
  });
}

it('sends the messages of one task together and takes replies in batches', async () => {
  const page = await env.newPage();
  await page.evaluate(watchBatches);
  const count = 600;
  // The batches of the 600 replies and the one of the lone request.
  const full = Math.floor(count / kBatchRecords);
  assert.ok(full >= 2 && count % kBatchRecords !== 0, 'the replies fill two batches and part of another');
  const batchesBack = full + 2;
  const result = await page.evaluate(
    async ({ count, batchesBack }) => {
      const element = make();
      document.body.append(element);
      await element.ready;
      toWorker.length = 0;
      fromWorker.length = 0;

      const requests = Array.from({ length: count }, (_, i) => `encrypt|${i}`);
      const replies = await ask(element, requests);
      const one = await element.request('encrypt|0');
      // The same requests one at a time, for the order.
      const expected = [];
      for (const r of requests) expected.push(await element.request(r));
      return {
        toWorker: toWorker.slice(0, 2),
        fromWorker: fromWorker.slice(0, batchesBack).map((batch) => batch[0]),
        replies,
        one,
        expected,
      };
    },
    { count, batchesBack },
  );
  // One message for the 600 posts, then one for the lone request.
  assert.deepEqual(result.toWorker, [count, 1]);
  // Replies in batches of at most kBatchRecords records: 600 replies, then 1.
  assert.deepEqual(result.fromWorker, [...Array(full).fill(kBatchRecords), count - full * kBatchRecords, 1]);
  assert.equal(result.replies[0], result.one);
  assert.deepEqual(result.replies, result.expected);
  assert.deepEqual(page.pageErrors, []);
});

it('sends long messages at once and takes long replies as bytes, in order', async () => {
  const page = await env.newPage();
  await page.evaluate(watchBatches);
  const long = mixedText(150000, 11);
  const result = await page.evaluate(async (long) => {
    const { seal } = await import('/codec.mjs');
    const element = make();
    document.body.append(element);
    await element.ready;
    const sealed = await seal(long);
    toWorker.length = 0;
    fromWorker.length = 0;
    // Long ones (300,000 characters and more) between short ones, all in one
    // task; the opened text's reply is long UTF-8 of up to 4 bytes a
    // character.
    const requests = [
      'encrypt|a',
      `encrypt|${'x'.repeat(300000)}`,
      'encrypt|b',
      `decrypt|${sealed}`,
      `encrypt|${long}`,
      'encrypt|c',
    ];
    const replies = await ask(element, requests);
    const expected = [];
    for (const r of requests) {
      const [op, text] = [r.slice(0, 8), r.slice(8)];
      expected.push(op === 'encrypt|' ? `encrypted|${await seal(text)}` : `decrypted|${long}`);
    }
    // The kind of the first record's data in each batch back, all replies.
    const { readRecord } = await import('/records.mjs');
    const kinds = fromWorker.map((batch) => {
      const { data } = readRecord(batch, 1, 'fromWorker');
      return data instanceof Uint8Array ? 'bytes' : typeof data;
    });
    return { toWorker: [...toWorker], kinds, replies, expected };
  }, long);
  // A batch leaves once it holds kOutboxChars characters of strings: the
  // first two posts, the next two, the last two.
  assert.ok(300000 >= kOutboxChars && 150000 + 'encrypt|'.length < kOutboxChars, 'the texts straddle the limit');
  assert.deepEqual(result.toWorker, [2, 2, 2]);
  assert.equal(result.replies.length, 6);
  // The module's reply drops the zero fill of the last block, and with it
  // zero characters the text itself ends in: compare without them.
  for (const list of [result.replies, result.expected]) list[3] = list[3].replace(/\0+$/, '');
  result.replies.forEach((reply, i) => assert.equal(reply, result.expected[i], `reply ${i}`));
  // Replies of 2^16 bytes or more came as bytes; the short ones as strings.
  assert.ok(result.kinds.includes('bytes'), result.kinds.join());
  assert.ok(result.kinds.includes('string'), result.kinds.join());
  assert.deepEqual(page.pageErrors, []);
});
