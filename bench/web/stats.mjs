// stats.mjs -- the order statistics the web benchmark reports, shared by its
// page (bench.mjs) and the script that writes its table (run.mjs).

// median gives the middle value of xs (the upper one of an even count).
export const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// percentile gives the value below which the fraction p of xs lies.
export const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) * p)];

// interquartileMean gives the mean of the middle half of xs: steadier than
// the median against outliers like it, and finer than the clock's steps,
// which a median of timings keeps.
export const interquartileMean = (xs) => {
  const sorted = [...xs].sort((a, b) => a - b);
  const middle = sorted.slice(xs.length >> 2, xs.length - (xs.length >> 2));
  return middle.reduce((sum, x) => sum + x, 0) / middle.length;
};
