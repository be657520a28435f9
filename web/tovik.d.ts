// tovik.d.ts -- types of the <tovik-module> element (tovik, tovik/element).
// Importing the module defines the element.

/** Events of a <tovik-module>; none of them bubbles. */
export interface TovikModuleElementEventMap
  extends Omit<HTMLElementEventMap, 'loadstart' | 'progress' | 'load' | 'error' | 'abort' | 'loadend'> {
  loadstart: ProgressEvent;
  progress: ProgressEvent;
  load: ProgressEvent;
  /** The module did not load; `lastError` says why. */
  error: ProgressEvent;
  /** The element was removed while its module was loading. */
  abort: ProgressEvent;
  loadend: ProgressEvent;
  /** One reply: a string, or null for a reply whose bytes are not UTF-8. */
  message: MessageEvent<string | null>;
  /** The module trapped; `exitStatus` is -1 and `lastError` says why. */
  crash: Event;
}

export class TovikModuleElement extends HTMLElement {
  /** Undefined before loading starts, 1 while loading, 3 once bytes arrive, 4 when the load has ended. */
  readonly readyState: 1 | 3 | 4 | undefined;
  /** Why the last load failed or the module crashed; empty otherwise. */
  readonly lastError: string;
  /** -1 once the module has crashed; undefined before. */
  readonly exitStatus: number | undefined;
  /** The module's .wasm; by default the one beside the element's script. */
  src: string;
  /** Settles with the load: fulfils on `load`, rejects on `error` with `lastError` as its message. */
  readonly ready: Promise<void>;

  /** Sends a value to this element's instance and returns at once; a string gets one reply as a `message` event. */
  postMessage(message: unknown): void;
  /**
   * Sends a value and resolves to the reply to it: a string, or null for a
   * reply that is not text. Rejects when the element fails to load, crashes
   * or is removed before the reply, and when the message gets no reply (a
   * value that is not a string, or a message dropped for lack of memory).
   */
  request(message: unknown): Promise<string | null>;

  addEventListener<K extends keyof TovikModuleElementEventMap>(
    type: K,
    listener: (this: TovikModuleElement, event: TovikModuleElementEventMap[K]) => unknown,
    options?: boolean | AddEventListenerOptions,
  ): void;
  addEventListener(
    type: string,
    listener: EventListenerOrEventListenerObject,
    options?: boolean | AddEventListenerOptions,
  ): void;
  removeEventListener<K extends keyof TovikModuleElementEventMap>(
    type: K,
    listener: (this: TovikModuleElement, event: TovikModuleElementEventMap[K]) => unknown,
    options?: boolean | EventListenerOptions,
  ): void;
  removeEventListener(
    type: string,
    listener: EventListenerOrEventListenerObject,
    options?: boolean | EventListenerOptions,
  ): void;
}

declare global {
  interface HTMLElementTagNameMap {
    'tovik-module': TovikModuleElement;
  }
}
