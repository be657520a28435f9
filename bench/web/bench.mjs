// bench.mjs -- the web benchmark's page. window.runBench({key, repetitions})
// resolves to every figure as JSON, key being the bytes of the key the
// module was built with; scripts/bench-web drives it and writes the table.
//
// Sealing rates are measured in a worker (sealers-worker.js: our module
// called directly, in its scalar and SIMD128 builds; the package's codec.mjs;
// the codec's own seal of a text already in its memory; crypto-js and
// egoroof-blowfish) after checking that all give the same sealed texts. The element is measured from
// this page: messages per second, the round trip of a lone message, and the
// rate for large messages.

import '/tovik.mjs';
import { hasSimd128 } from '/wasm.mjs';
import { interquartileMean, median, percentile } from './stats.mjs';

const kPayload64 = 'q'.repeat(64);

function asciiText(n, seed) {
  let x = seed;
  let s = '';
  const chunk = [];
  for (let i = 0; i < n; i++) {
    x = (x * 1103515245 + 12345) % 2 ** 31;
    chunk.push(32 + (x % 95));
    if (chunk.length === 4096) {
      s += String.fromCharCode(...chunk);
      chunk.length = 0;
    }
  }
  return s + String.fromCharCode(...chunk);
}

function codecRates(options) {
  return new Promise((resolve, reject) => {
    const worker = new Worker('sealers-worker.js');
    worker.onmessage = ({ data }) => { worker.terminate(); resolve(data); };
    worker.onerror = (e) => { worker.terminate(); reject(new Error(e.message)); };
    worker.postMessage(options);
  });
}


// loneTrips runs count round trips of trip (a function returning a
// promise), one after the other, after as many unmeasured ones. Gives the
// µs of each measured trip and what each resolved to.
async function loneTrips(trip, count = 3000) {
  for (let i = 0; i < count; i++) await trip();
  const us = [];
  const results = [];
  for (let i = 0; i < count; i++) {
    const start = performance.now();
    results.push(await trip());
    us.push((performance.now() - start) * 1000);
  }
  return { us, results };
}

// burst posts count messages back to back and resolves when the last reply
// has arrived: {postUs (page time per post), seconds (first post to last
// reply)}.
function burst(element, message, count) {
  return new Promise((resolve) => {
    let got = 0;
    let start = 0;
    let postUs = 0;
    const onMessage = () => {
      if (++got < count) return;
      element.removeEventListener('message', onMessage);
      resolve({ postUs, seconds: (performance.now() - start) / 1000 });
    };
    element.addEventListener('message', onMessage);
    start = performance.now();
    for (let i = 0; i < count; i++) element.postMessage(message);
    // Work the element leaves to the end of the task counts too.
    queueMicrotask(() => { postUs = ((performance.now() - start) * 1000) / count; });
  });
}

async function elementFigures(repetitions) {
  const element = document.createElement('tovik-module');
  document.body.append(element);
  await element.ready;
  const small = `encrypt|${kPayload64}`;
  const big = `encrypt|${asciiText(1 << 20, 9)}`;
  const mid = `encrypt|${asciiText(4096, 5)}`;
  await burst(element, small, 1000);  // warm up

  const runs = { msgsPerSecond: [], postUs: [], kib4: [], mib1: [] };
  for (let r = 0; r < repetitions; r++) {
    const s = await burst(element, small, 100000);
    runs.msgsPerSecond.push(100000 / s.seconds);
    runs.postUs.push(s.postUs);
    const m = await burst(element, mid, 5000);
    runs.kib4.push((5000 * 4096) / m.seconds / 1e6);
    const b = await burst(element, big, 16);
    runs.mib1.push((16 * (1 << 20)) / b.seconds / 1e6);
  }
  // run.mjs serves the page cross-origin isolated, which gives it a clock
  // fine enough (5 µs) to time each lone round trip by itself.
  if (!crossOriginIsolated) throw new Error('the page is not cross-origin isolated: serve it with COOP and COEP');
  // For comparison, the same lone round trips to a worker that only sends
  // back the time it got each message: what crossing to a worker and back
  // costs by itself, and each crossing alone (the two threads share one
  // clock through performance.timeOrigin).
  const echo = new Worker(URL.createObjectURL(new Blob(
    ['onmessage = () => postMessage(performance.timeOrigin + performance.now());'],
    { type: 'text/javascript' })));
  // Each echo resolves to its two crossings, in µs.
  const ping = () => new Promise((resolve) => {
    const sent = performance.timeOrigin + performance.now();
    echo.onmessage = ({ data: arrived }) => {
      const now = performance.timeOrigin + performance.now();
      resolve({ there: (arrived - sent) * 1000, back: (now - arrived) * 1000 });
    };
    echo.postMessage([1, small]);
  });
  // And to a worker that seals with the module directly, without the
  // element's layers: between the echo and the element, it shows what the
  // module's own work adds and what the element's layers add.
  const bare = new Worker('/bench/module-worker.mjs', { type: 'module' });
  await new Promise((resolve, reject) => {
    bare.onmessage = resolve;
    bare.onerror = (e) => reject(new Error(`module-worker.mjs: ${e.message}`));
  });
  const sealBare = () => new Promise((resolve) => {
    bare.onmessage = ({ data }) => resolve(data);
    bare.postMessage(kPayload64);
  });
  if (`encrypted|${await sealBare()}` !== (await element.request(small))) {
    throw new Error('the module worker and the element seal differently');
  }
  // The element, the module worker and the echo worker take turns, a round each per
  // repetition, so that what the element adds is taken under the same load:
  // the difference of the two interquartile means of each round (a median
  // would keep the clock's 5 µs steps).
  const trips = [];
  const echoes = { us: [], results: [] };
  const excess = [];
  const bareTrips = [];
  const bareExcess = [];
  const perRound = Math.ceil(3000 / repetitions);
  for (let r = 0; r < repetitions; r++) {
    const mine = (await loneTrips(() => element.request(small), perRound)).us;
    const module = (await loneTrips(sealBare, perRound)).us;
    const theirs = await loneTrips(ping, perRound);
    excess.push(interquartileMean(mine) - interquartileMean(theirs.us));
    bareExcess.push(interquartileMean(module) - interquartileMean(theirs.us));
    bareTrips.push(...module);
    trips.push(...mine);
    echoes.us.push(...theirs.us);
    echoes.results.push(...theirs.results);
  }
  element.remove();
  echo.terminate();
  bare.terminate();
  return {
    echoRoundTripMedianUs: median(echoes.us),
    echoThereUs: median(echoes.results.map((r) => r.there)),
    echoBackUs: median(echoes.results.map((r) => r.back)),
    msgsPerSecond: median(runs.msgsPerSecond),
    postUs: median(runs.postUs),
    mbps64: (median(runs.msgsPerSecond) * 64) / 1e6,
    mbps4k: median(runs.kib4),
    mbps1m: median(runs.mib1),
    roundTripMedianUs: median(trips),
    roundTrip99Us: percentile(trips, 0.99),
    roundTripExcessUs: median(excess),
    bareRoundTripMedianUs: median(bareTrips),
    bareRoundTripExcessUs: median(bareExcess),
    roundTrips: trips.length,
  };
}

window.runBench = async ({ key, repetitions = 7, minSeconds = 0.3 }) => {
  const simd = hasSimd128;
  const sizes = [64, 4096, 1 << 20];
  const texts = sizes.map((n, i) => asciiText(n, i + 1));
  const checkTexts = [...texts, 'a', 'hello', asciiText(13, 7), asciiText(1000, 8)];
  const codec = await codecRates({
    wasm: { scalar: '/tovik_wasm.wasm', simd128: '/tovik_wasm_simd.wasm' },
    others: true, key, checkTexts, texts, minSeconds, repetitions,
  });
  const element = await elementFigures(repetitions);
  return { sizes, simd, codec, element, userAgent: navigator.userAgent };
};
document.getElementById('out').textContent = 'ready: call runBench({key})';
