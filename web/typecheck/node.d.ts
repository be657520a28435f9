// node.d.ts -- what codec-node.mjs takes from Node to read the codec's file.
declare module 'node:fs/promises' {
  export function readFile(path: URL): Promise<Uint8Array>;
}
