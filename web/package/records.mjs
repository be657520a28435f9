// @ts-check
// records.mjs -- what the element (through channel.mjs) and its worker
// (tovik-worker.mjs) say to each other, and the batches it travels in.
//
// Records travel in batches, one message each way per batch: an array that
// holds the number of records, then each record flat, as its op code, the
// element's id and the fields named below, in that order. Flat arrays of
// numbers and strings cost the structured clone a fraction of what objects
// do, and a batch can hold thousands of records. Only this file knows where
// a field sits: the others write with Batch.add and read with readRecord.
//
// A new record is a line in the table of its direction below, a Batch.add
// where it is sent, a case where it is read (the element's #receiveRecord
// in tovik.mjs, or the worker's onmessage), and a line in the web tests'
// table of records (link.test.mjs).

// Fields after the op code and the id, by record; the op codes count from 1
// in the order written.
const kToWorkerFields = {
  create: ['src'],
  // kind is a Kind.
  post: ['seq', 'kind', 'value'],
};
const kFromWorkerFields = {
  progress: ['loaded', 'total'],
  load: [],
  error: ['reason'],
  // One reply to the post numbered seq: a string, null for one that is not
  // text, or the UTF-8 bytes of a long one, as a Uint8Array the page decodes.
  message: ['seq', 'data'],
  // The post numbered seq got no reply, for this reason.
  posted: ['seq', 'reason'],
  crash: ['exitStatus', 'reason'],
};

/**
 * @template {Record<string, string[]>} T
 * @param {T} table
 * @returns {{ops: Readonly<Record<keyof T, number>>, names: string[][]}}
 */
function opCodes(table) {
  const ops = /** @type {Record<keyof T, number>} */ ({});
  /** @type {string[][]} */
  const names = [[]];
  for (const [name, fields] of Object.entries(table)) {
    ops[/** @type {keyof T} */ (name)] = names.length;
    names.push(fields);
  }
  return { ops: Object.freeze(ops), names };
}

const toWorker = opCodes(kToWorkerFields);
const fromWorker = opCodes(kFromWorkerFields);

// Op codes, page to worker and worker to page.
export const ToWorker = toWorker.ops;
export const FromWorker = fromWorker.ops;

// What a posted value is, as the page reduced it.
export const Kind = Object.freeze({
  string: 1,
  number: 2,
  boolean: 3,
  undefined: 4,
  null: 5,
  arrayBuffer: 6,
  array: 7,
  dictionary: 8,
});

// A batch from the worker holds at most this many records, so that the page
// can start on the first replies of a long batch while the rest are made.
export const kBatchRecords = 256;
// The same, for the characters (or bytes) of the replies a batch carries.
export const kBatchChars = 1 << 18;
// A batch from the page leaves at once, rather than at the end of the task,
// once its posts hold this many characters, so that the worker starts on
// long messages while the page is still posting: a batch is cloned and sent
// whole, and the worker reads it only once it has all arrived.
export const kOutboxChars = 1 << 18;

/** @typedef {'toWorker' | 'fromWorker'} Direction */

/**
 * One record as read from a batch: its op code, the element's id, its named
 * fields (those of its op code only) and where the next record starts.
 * @typedef {{op: number, id: number, next: number, [field: string]: any}} BatchRecord
 */

/**
 * readRecord reads the record that starts at at in a batch sent in
 * direction. Returns null for an op code not of that direction: the rest of
 * the batch cannot be read.
 * @param {unknown[]} batch
 * @param {number} at
 * @param {Direction} direction
 * @returns {BatchRecord | null}
 */
export function readRecord(batch, at, direction) {
  const op = batch[at];
  const names = (direction === 'toWorker' ? toWorker : fromWorker).names;
  const fields = typeof op === 'number' && op > 0 ? names[op] : undefined;
  if (!fields) return null;
  const code = /** @type {number} */ (op);
  /** @type {BatchRecord} */
  const record = { op: code, id: /** @type {number} */ (batch[at + 1]), next: at + 2 + fields.length };
  for (let i = 0; i < fields.length; i++) record[fields[i]] = batch[at + 2 + i];
  return record;
}

/**
 * Batch gathers the records one side sends: those added during one task
 * travel together, sent in a microtask after the first, or as soon as they
 * reach maxRecords records or maxChars characters.
 */
export class Batch {
  /** @type {unknown[]} */
  #records = [0];
  /** @type {Transferable[]} */
  #transfer = [];
  #chars = 0;
  #fieldCounts;
  #send;
  #maxRecords;
  #maxChars;
  #flush = () => this.flush();

  /**
   * @param {Direction} direction
   * @param {(records: unknown[], transfer: Transferable[]) => void} send
   *   takes each full batch, and the buffers to move rather than copy.
   * @param {{maxRecords?: number, maxChars: number}} limits
   */
  constructor(direction, send, { maxRecords = Infinity, maxChars }) {
    this.#fieldCounts = (direction === 'toWorker' ? toWorker : fromWorker).names.map((f) => f.length);
    this.#send = send;
    this.#maxRecords = maxRecords;
    this.#maxChars = maxChars;
  }

  /**
   * add appends one record: op, the element's id and the op's fields, of
   * which those it does not have are left out. chars counts towards
   * maxChars; transfer is a buffer to move with the batch.
   * @param {number} op
   * @param {number} id
   * @param {unknown} [a]
   * @param {unknown} [b]
   * @param {unknown} [c]
   * @param {number} [chars]
   * @param {Transferable | null} [transfer]
   */
  add(op, id, a, b, c, chars = 0, transfer = null) {
    const records = this.#records;
    if (/** @type {number} */ (records[0])++ === 0) queueMicrotask(this.#flush);
    const fields = this.#fieldCounts[op];
    records.push(op, id);
    if (fields > 0) records.push(a);
    if (fields > 1) records.push(b);
    if (fields > 2) records.push(c);
    if (transfer) this.#transfer.push(transfer);
    this.#chars += chars;
    if (/** @type {number} */ (records[0]) >= this.#maxRecords || this.#chars >= this.#maxChars) this.flush();
  }

  // flush sends what has gathered, if anything.
  flush() {
    const records = this.#records;
    if (records[0] === 0) return;
    const transfer = this.#transfer;
    this.clear();
    this.#send(records, transfer);
  }

  // clear drops what has gathered.
  clear() {
    this.#records = [0];
    this.#transfer = [];
    this.#chars = 0;
  }
}
