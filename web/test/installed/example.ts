// example.ts -- a small typed use of both entry points, checked with
// tsc --noEmit --strict against the installed package. Each @ts-expect-error
// line must fail to check, so declarations that let anything through fail
// the check too.
import { TovikModuleElement } from 'tovik';
import type { TovikModuleElement as FromElementEntry } from 'tovik/element';
import { Key, loadCodec, open, openCompressed, seal, sealCompressed } from 'tovik/codec';

const el = document.createElement('tovik-module');
const same: FromElementEntry = el;
el.addEventListener('message', (e: MessageEvent) => console.log(e.data));
el.addEventListener('message', (e) => {
  const data: string | null = e.data;
  console.log(data);
});
el.addEventListener('error', () => console.log(el.lastError));
el.addEventListener('progress', (e) => console.log(e.loaded, e.total));
el.addEventListener('crash', () => console.log(el.exitStatus));

async function use(): Promise<string> {
  await el.ready;
  const reply: string | null = await el.request('encrypt|hello');
  // @ts-expect-error a reply may be null
  const text: string = await el.request('getip');
  el.addEventListener('message', (e) => {
    // @ts-expect-error the message event carries a string or null
    const n: number = e.data;
    return n;
  });
  // @ts-expect-error postMessage returns nothing to await
  const none: string = el.postMessage('getip');
  return reply ?? text + none + same.src;
}

async function codec(): Promise<void> {
  const sealed: string = await seal('hello');
  const opened: string | Uint8Array = await open(sealed);
  const small: string | null = await sealCompressed(new Uint8Array([1, 2, 3]));
  const back = small === null ? null : await openCompressed(small);
  // @ts-expect-error open may give bytes
  const openedText: string = await open(sealed);
  // @ts-expect-error numbers are not texts
  await seal(42);
  // @ts-expect-error sealCompressed may give null
  const always: string = await sealCompressed('hello');
  const key = new Key(new Uint8Array(8));
  const keyed: string = await seal('hello', { key });
  const codec = await loadCodec();
  const now: string = codec.seal(keyed, { key });
  const nowOpened: string | Uint8Array = codec.open(now, { key });
  // @ts-expect-error a key is a Key, not its bytes
  await seal('hello', { key: new Uint8Array(8) });
  // @ts-expect-error the synchronous open may give bytes too
  const nowText: string = codec.open(now);
  console.log(opened, back, openedText, always, nowOpened, nowText);
}

console.log(el instanceof TovikModuleElement, use(), codec());
