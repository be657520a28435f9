// app.js -- what every bundler app does with the package: the element
// answers three messages and the codec seals and opens, all from one
// bundle. The page's result is window.result.

import 'tovik';
import { open, openCompressed, seal, sealCompressed } from 'tovik/codec';

async function run() {
  const m = document.createElement('tovik-module');
  document.body.append(m);
  await m.ready;
  const encrypted = await m.request('encrypt|hello');
  const decrypted = await m.request(`decrypt|${encrypted?.slice('encrypted|'.length)}`);
  const ip = await m.request('getip');
  const sealed = await seal('hello');
  const long = 'a'.repeat(1000);
  const compressed = await sealCompressed(long);
  return {
    element: [encrypted, decrypted, ip],
    codec: [sealed, await open(sealed), compressed !== null && (await openCompressed(compressed)) === long],
  };
}

// @ts-ignore: a page global for the test to read
window.result = run().catch((e) => ({ error: `${e.name}: ${e.message}` }));
