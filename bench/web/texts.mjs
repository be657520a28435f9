// texts.mjs -- the benchmark's printable text for the scripts that run in
// Node: the same characters as the page's (bench.mjs), made as a message
// delivers them, one flat string rather than the rope a concatenation leaves.

// asciiText gives n printable ASCII characters drawn from seed.
export function asciiText(n, seed) {
  let x = seed;
  const codes = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    x = (x * 1103515245 + 12345) % 2 ** 31;
    codes[i] = 32 + (x % 95);
  }
  return new TextDecoder('latin1').decode(codes);
}
