// module-sealer.mjs -- seals a text by running "encrypt|" + text through the
// module, as the element's worker does, without the page's messages. Used by
// the benchmark's worker (sealers-worker.js) and by seal-node.mjs, with the
// package's wasm.mjs and wire.mjs from dist/web (given as their module
// objects, so that this file serves both).

const kCommand = new TextEncoder().encode('encrypt|');

// moduleSealer gives a function from a text to its sealed form, run through
// the loaded module m (as the package's wasm.mjs startModule gives it).
// wasm and wire are the package's wasm.mjs and wire.mjs.
export function moduleSealer(m, wasm, wire) {
  const instance = m._tovik_web_create();
  const decoder = new TextDecoder();
  const head = wire.kLengthHeadBytes + kCommand.length;
  return (text) => {
    // The text goes where the element's worker puts it, after the byte
    // form's head and the command.
    const { at, length } = wasm.placeText(m, text, head);
    m.HEAPU8.set(kCommand, at + wire.kLengthHeadBytes);
    wire.writeLengthHead(m.HEAPU8, at, wire.Tag.string, length - wire.kLengthHeadBytes);
    m._tovik_web_post(instance, at, length);
    m._free(at);
    let reply = null;
    while (m._tovik_web_take_reply(instance) === wire.ReplyKind.string) {
      const start = m._tovik_web_reply_data();
      reply = decoder.decode(m.HEAPU8.subarray(start, start + m._tovik_web_reply_size()));
    }
    return reply.slice('encrypted|'.length);
  };
}
