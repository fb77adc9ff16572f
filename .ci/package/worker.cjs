'use strict';
// Worker threads load the package too, by require and by import, and see the
// configuration that the main thread installed.
const assert = require('node:assert/strict');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const kirvane = require('kirvane-native');

assert.equal(kirvane.configureNative(JSON.stringify({ sensitiveFields: ['password'] })), true);
const expected = kirvane.fastSerialize('info', 'm', 0, 's', { password: 'x' });
assert.match(expected, /"password":"\[REDACTED\]"/);

const threads = ['thread.cjs', 'thread.mjs'].map(
  (file) =>
    new Promise((resolve, reject) => {
      const worker = new Worker(path.join(__dirname, file));
      worker.once('message', resolve);
      worker.once('error', reject);
    }),
);
Promise.all(threads).then((lines) => {
  for (const line of lines) assert.equal(line, expected);
});
