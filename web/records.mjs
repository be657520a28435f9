// records.mjs -- what the element (tovik.mjs) and its worker
// (tovik-worker.mjs) say to each other.
//
// Records travel in batches, one message each way per batch: an array that
// holds the number of records, then each record flat, as its op code and
// its fields in the order given here. Flat arrays of numbers and strings
// cost the structured clone a fraction of what objects do, and a batch can
// hold thousands of records.

// Page to worker.
export const ToWorker = Object.freeze({
  create: 1,   // id, src
  post: 2,     // id, seq, kind (a Kind), value
  destroy: 3,  // id
});

// Worker to page.
export const FromWorker = Object.freeze({
  progress: 1,  // id, loaded, total
  load: 2,      // id
  error: 3,     // id, reason
  message: 4,   // id, seq, data: one reply to the post numbered seq
  posted: 5,    // id, seq, reason: the post numbered seq got no reply
  crash: 6,     // id, exitStatus, reason
});

// Fields after the op code, by op code.
export const kToWorkerFields = Object.freeze([0, 2, 4, 1]);
export const kFromWorkerFields = Object.freeze([0, 3, 1, 2, 3, 3, 3]);

// What a posted value is, as the page reduced it.
export const Kind = Object.freeze({
  string: 1, number: 2, boolean: 3, undefined: 4, null: 5,
  arrayBuffer: 6, array: 7, dictionary: 8,
});
