// crossing-worker.js -- the element's worker without the module, for
// crossing-parts.mjs: each text it is sent is placed in a buffer the size of
// the module's memory by the package's placeText, as the worker places a
// message, and answered as asked: with a number ('none'), with the bytes of
// a sealed-size reply moved to the page ('bytes', as the worker sends long
// replies) or with that reply decoded into a string ('string'). 'skip'
// answers without placing the text.

import { placeText } from '/wasm.mjs';

const memory = new Uint8Array(16 << 20);
const replyAt = 8 << 20;
const decoder = new TextDecoder();
// Every text goes to the start of the memory: placeText only writes there.
const owner = { HEAPU8: memory, _malloc: () => 16, _free() {} };

self.onmessage = ({ data: { mode, text, replyBytes } }) => {
  if (mode !== 'skip' && !placeText(owner, text, 5)) throw new Error('the text did not fit');
  if (mode === 'bytes') {
    const reply = memory.slice(replyAt, replyAt + replyBytes);
    self.postMessage(reply, [reply.buffer]);
  } else if (mode === 'string') {
    self.postMessage(decoder.decode(memory.subarray(replyAt, replyAt + replyBytes)));
  } else {
    self.postMessage(0);
  }
};

// The reply's bytes: Base64 characters, as a sealed text has.
for (let i = 0; i < memory.length - replyAt; i++) memory[replyAt + i] = 65 + (i % 26);
