'use strict';
// Several JavaScript threads serializing under one installed configuration
// produce the same lines.
const test = require('node:test');
const assert = require('node:assert/strict');
const { inChild } = require('./support/child');

test('four workers and the main thread agree under one configuration', () => {
  const config = JSON.stringify({
    sensitiveFields: ['password'],
    redactPatterns: ['(?i)bearer\\s+\\S+'],
    maskingRules: [{ pattern: 'card', flags: 'i', spec: { unmaskEnd: 4 } }],
  });
  const out = inChild(config, async () => {
    const { Worker } = require('node:worker_threads');
    // Runs in every thread: the same entries through all three serializers.
    const serializeAll = (addon) => {
      const lines = [];
      for (let round = 0; round < 300; round++) {
        const i = round % 7;
        const live = { user: `u${i}`, password: 'x', cardNumber: '4111111111111111', auth: `Bearer t${i}`, nested: { list: [i, 'x'] } };
        lines.push(addon.fastSerialize('info', 'm', 1700000000123 + i, 'svc', live));
        lines.push(addon.fastSerializeFromJson('info', 'm', 0, 'svc', JSON.stringify(live)));
        const dual = addon.fastSerializeFromJsonDual('warn', 'm', 0, 'svc', JSON.stringify({ CARD: '1234567812345678', i }));
        lines.push(dual.masked, dual.raw);
      }
      return lines;
    };
    const source = `
      const { parentPort, workerData } = require('node:worker_threads');
      const addon = require(workerData.root);
      const agreed = addon.configureNative(workerData.config);
      parentPort.postMessage({ agreed, lines: (${serializeAll.toString()})(addon) });`;
    const workers = Array.from({ length: 4 }, () =>
      new Promise((resolve, reject) => {
        const worker = new Worker(source, { eval: true, workerData: { root: packageRoot, config: configText } });
        worker.once('message', resolve);
        worker.once('error', reject);
      }),
    );
    const mainLines = serializeAll(require(packageRoot));
    const results = await Promise.all(workers);
    return {
      agreed: results.map((r) => r.agreed),
      same: results.map((r) => JSON.stringify(r.lines) === JSON.stringify(mainLines)),
      sample: mainLines.slice(0, 4),
    };
  });
  assert.deepEqual(out.agreed, [true, true, true, true]);
  assert.deepEqual(out.same, [true, true, true, true]);
  const live = JSON.parse(out.sample[0]);
  assert.equal(live.password, '[REDACTED]');
  assert.equal(live.cardNumber, '************1111');
  assert.equal(live.auth, '[REDACTED]');
  assert.equal(JSON.parse(out.sample[3]).CARD, '1234567812345678');
});
