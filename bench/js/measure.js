'use strict';
// Timing helpers of the JavaScript benchmarks: a warm-up, then whole
// batches of calls until the budget is spent; the result is the mean
// nanoseconds per call.
const WARM_UP_CALLS = 200;
const BATCH = 100;

function clock(budgetMs) {
  const start = process.hrtime.bigint();
  const deadline = start + BigInt(budgetMs) * 1000000n;
  let now = start;
  return {
    running: () => (now = process.hrtime.bigint()) < deadline,
    perCall: (calls) => Number(now - start) / calls,
  };
}

function measure(fn, budgetMs = 400) {
  for (let i = 0; i < WARM_UP_CALLS; i++) fn();
  const timer = clock(budgetMs);
  let calls = 0;
  while (timer.running()) {
    for (let i = 0; i < BATCH; i++) fn();
    calls += BATCH;
  }
  return timer.perCall(calls);
}

// The same for work that finishes on the event loop (a logger's streams):
// each batch is let through before the next starts, its time included.
async function measureAsync(fn, budgetMs = 400) {
  const turn = () => new Promise((resolve) => setImmediate(resolve));
  for (let i = 0; i < WARM_UP_CALLS; i++) fn();
  await turn();
  const timer = clock(budgetMs);
  let calls = 0;
  while (timer.running()) {
    for (let i = 0; i < BATCH; i++) fn();
    await turn();
    calls += BATCH;
  }
  return timer.perCall(calls);
}

module.exports = { measure, measureAsync };
