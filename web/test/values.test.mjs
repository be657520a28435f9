// values.test.mjs -- how the element hands odd page values to the module,
// and how it names itself when a message is lost.

import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { distDir, useBrowser } from './harness.mjs';

const env = useBrowser();
const packageUrl = (file) => pathToFileURL(path.join(distDir, file)).href;

describe('values posted to the element', () => {
  it('hands a bigint over as the number nearest to it', async () => {
    const { outgoing } = await import(packageUrl('channel.mjs'));
    const { wireForm, Tag } = await import(packageUrl('wire.mjs'));
    const cases = [
      [42n, Tag.int32, 42],
      [-(2n ** 31n), Tag.int32, -(2 ** 31)],
      [2n ** 31n, Tag.double, 2 ** 31],
      [2n ** 64n + 1n, Tag.double, 2 ** 64],
    ];
    for (const [value, tag, number] of cases) {
      const { head } = wireForm(outgoing(value).kind, outgoing(value).value);
      const view = new DataView(head.buffer);
      assert.equal(head[0], tag, `${value}n`);
      assert.equal(tag === Tag.int32 ? view.getInt32(1, true) : view.getFloat64(1, true), number, `${value}n`);
    }
  });

  it('answers a bigint as it answers a number, and names an element without an id', async () => {
    const page = await env.newPage();
    const warnings = [];
    page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
    const result = await page.evaluate(async () => {
      const [first, bare] = [make({ id: 'first' }), make()];
      document.body.append(first, bare);
      await Promise.all([first.ready, bare.ready]);
      const number = await outcome(bare.request(42));
      const bigint = await outcome(bare.request(42n));
      // More than the module's memory can ever hold: lost, with a word on
      // the console.
      bare.postMessage(new ArrayBuffer(1.1e9));
      return { number, bigint, after: await bare.request('getip') };
    });
    assert.deepEqual(result.number, { error: 'Error: the message got no reply' });
    assert.deepEqual(result.bigint, result.number);
    assert.equal(result.after, 'locip|127.0.0.1');
    assert.deepEqual(warnings, [
      '<tovik-module> (no id, number 2 in the document): a message got no reply: the module ran out of memory',
    ]);
  });
});
