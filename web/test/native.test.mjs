// native.test.mjs -- the element in Chromium gives exactly the replies that
// the native `tovik host --json` gives for the same messages.
//
// TOVIK_NATIVE names the native tovik command (scripts/test-web sets it).

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { it } from 'node:test';
import { mixedText, useBrowser } from './harness.mjs';

const env = useBrowser();
const native = process.env.TOVIK_NATIVE;

// nativeReplies runs the requests through the native host, one JSON value a
// line, and returns its replies (strings, or null for non-UTF-8 bytes).
function nativeReplies(requests) {
  const run = spawnSync(native, ['host', '--json'], {
    input: requests.map((r) => JSON.stringify(r)).join('\n') + '\n',
    maxBuffer: 1 << 28,
    encoding: 'utf8',
  });
  assert.equal(run.status, 0, `tovik host failed: ${run.stderr}`);
  return run.stdout
    .split('\n')
    .filter((line) => line !== '')
    .map((line) => JSON.parse(line));
}

async function browserReplies(requests) {
  const page = await env.newPage();
  const replies = await page.evaluate(async (requests) => {
    const element = make();
    document.body.append(element);
    return ask(element, requests);
  }, requests);
  await page.context().close();
  return replies;
}

const texts = [
  '',
  'hello',
  'exactly8',
  'seven77',
  'a|b|c',
  'héllo wörld',
  '😀',
  '𝄞 music 🜁 alchemy 😀',
  'a\0b',
  '\0',
  'ab\0\0',
  '\0\0\0\0\0\0\0\0tail',
  'x'.repeat(100000),
  mixedText(50000, 7),
  mixedText(333, 11),
];

// The protocol corpus shared with the native suites: one request a line as
// JSON, then a tab and the recorded reply (null where it is not UTF-8). Values
// that are not strings get no reply and cannot be posted as a request here.
const protocolRows = readFileSync(new URL('../../tests/protocol/corpus.tsv', import.meta.url), 'utf8')
  .split('\n')
  .filter((line) => line.includes('\t'))
  .map((line) => line.split('\t').map((field) => JSON.parse(field)));

it('replies exactly as the native host does, round trips included', async () => {
  assert.ok(native && existsSync(native), `set TOVIK_NATIVE to the native tovik (got ${native})`);
  const first = [...protocolRows.map(([request]) => request), ...texts.map((t) => `encrypt|${t}`)];
  const firstNative = nativeReplies(first);
  assert.equal(firstNative.length, first.length);
  // The native host gives the recorded replies; the page must give the same.
  protocolRows.forEach(([request, reply], i) =>
    assert.equal(firstNative[i], reply, `corpus request ${JSON.stringify(request).slice(0, 80)}`),
  );
  // Open every sealed reply again: zero bytes, astral characters and long
  // texts come back through the whole path.
  const second = firstNative
    .filter((r) => typeof r === 'string' && r.startsWith('encrypted|'))
    .map((r) => `decrypt|${r.slice('encrypted|'.length)}`);
  const requests = [...first, ...second];
  const expected = [...firstNative, ...nativeReplies(second)];

  const got = await browserReplies(requests);
  assert.equal(got.length, expected.length);
  for (let i = 0; i < expected.length; i++) {
    assert.equal(got[i], expected[i], `request ${i}: ${JSON.stringify(requests[i]).slice(0, 80)}`);
  }

  // The corpus reaches the cases it is meant to reach.
  const opened = expected.slice(first.length);
  assert.ok(
    protocolRows.filter(([request, reply]) => reply === null && request.startsWith('decrypt|')).length >= 3,
    'the corpus holds replies that are not UTF-8, which arrive as null',
  );
  assert.ok(opened.includes('decrypted|a\0b'), 'zero bytes inside a reply are kept');
  assert.ok(opened.includes('decrypted|𝄞 music 🜁 alchemy 😀'));
  assert.ok(opened.includes(`decrypted|${'x'.repeat(100000)}`));
});
