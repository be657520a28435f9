// tovik_codec.d.mts -- the codec's loader, which the build makes beside
// codec.mjs, as codec.mjs sees it when its types are checked.
export default function loadTovikCodec(settings: object): Promise<any>;
