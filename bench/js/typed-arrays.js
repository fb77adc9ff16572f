'use strict';
// Typed arrays and Buffers of 10^4 to 10^7 elements logged with
// fastSerialize: the walk reads 500 of their properties, so the time per
// call should not grow with the length. Beside them, in the same run, the
// same arrays behind a Proxy, whose names the host lists in full (as it did
// for every typed array before), and a plain object of 500 numbers.
const path = require('node:path');
const addon = require(path.resolve(__dirname, '..', '..'));

if (!addon.configureNative(JSON.stringify({ maxDepth: 10, sensitiveFields: ['password'] }))) {
  throw new Error('configuration rejected');
}

function measure(fn, budgetMs = 300) {
  fn();
  let calls = 0;
  const start = process.hrtime.bigint();
  const deadline = start + BigInt(budgetMs) * 1000000n;
  let now = start;
  while (now < deadline) {
    fn();
    calls += 1;
    now = process.hrtime.bigint();
  }
  return Number(now - start) / calls;
}

const log = (value) => addon.fastSerialize('info', 'm', 0, 's', { value });
const plain = Object.fromEntries(Array.from({ length: 500 }, (_, i) => [`k${i}`, i]));
const base = measure(() => log(plain));
const rows = [{ value: 'object of 500 numbers', 'us/call': (base / 1e3).toFixed(1), 'x 500 numbers': '1.00' }];
for (const length of [1e4, 1e5, 1e6, 1e7]) {
  for (const [kind, make] of [['Uint8Array', (n) => new Uint8Array(n)], ['Buffer', (n) => Buffer.alloc(n)]]) {
    const value = make(length);
    const ns = measure(() => log(value));
    rows.push({ value: `${kind}(${length})`, 'us/call': (ns / 1e3).toFixed(1), 'x 500 numbers': (ns / base).toFixed(2) });
  }
  if (length <= 1e5) {
    const proxied = new Proxy(new Uint8Array(length), {});
    const ns = measure(() => log(proxied));
    rows.push({ value: `Proxy(Uint8Array(${length}))`, 'us/call': (ns / 1e3).toFixed(1), 'x 500 numbers': (ns / base).toFixed(2) });
  }
}
console.table(rows);
