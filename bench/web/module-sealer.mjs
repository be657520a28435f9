// module-sealer.mjs -- seals a text by running "encrypt|" + text through the
// module, as the element's worker does, without the page's messages. Used by
// the benchmark's worker (codec-worker.js) and by seal-node.mjs.

const kCommand = new TextEncoder().encode('encrypt|');

// moduleSealer gives a function from a text to its sealed form, run through
// the loaded module |m| (as the package's wasm.mjs startModule gives it).
export function moduleSealer(m) {
  const instance = m._tovik_web_create();
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  return (text) => {
    // Encoded straight into the module's memory: at most 3 bytes per UTF-16
    // unit, after the 5-byte head and the command.
    const room = 5 + 8 + 3 * text.length;
    const at = m._malloc(room);
    m.HEAPU8.set(kCommand, at + 5);
    const { written } = encoder.encodeInto(text, m.HEAPU8.subarray(at + 13, at + room));
    m.HEAPU8[at] = 6;  // a string
    new DataView(m.HEAPU8.buffer).setUint32(at + 1, 8 + written, true);
    m._tovik_web_post(instance, at, 13 + written);
    m._free(at);
    let reply = null;
    while (m._tovik_web_take_reply(instance) >= 0) {
      const start = m._tovik_web_reply_data();
      reply = decoder.decode(m.HEAPU8.subarray(start, start + m._tovik_web_reply_size()));
    }
    return reply.slice('encrypted|'.length);
  };
}
