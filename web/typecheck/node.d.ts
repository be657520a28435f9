// node.d.ts -- what codec.mjs reads from Node, where it runs from files.
declare module 'node:fs/promises' {
  export function readFile(path: URL): Promise<Uint8Array>;
}
