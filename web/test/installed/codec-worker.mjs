// codec-worker.mjs -- the codec entry point inside a module worker: answers
// each text with its sealed form and what that opens back to.
import { open, seal, sealCompressed } from '/node_modules/tovik/codec.mjs';

self.onmessage = async ({ data: text }) => {
  const sealed = await seal(text);
  self.postMessage({ sealed, opened: await open(sealed), compressed: await sealCompressed(text) });
};
