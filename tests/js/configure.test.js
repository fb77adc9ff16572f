'use strict';
// configureNative installs one configuration per process, so every case runs
// in a fresh Node.js process of its own.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { rejected } = require('./support/config-documents');

const packageRoot = path.join(__dirname, '..', '..');

// Runs `scenario(addon, packageRoot)` in a new process and returns its
// (JSON-serialisable, possibly promised) result.
function inFreshProcess(scenario) {
  const script = `
    const addon = require(${JSON.stringify(packageRoot)});
    Promise.resolve((${scenario.toString()})(addon, ${JSON.stringify(packageRoot)})).then(
      (result) => process.stdout.write(JSON.stringify(result === undefined ? null : result)),
      (error) => { process.stderr.write(String((error && error.stack) || error)); process.exit(1); });`;
  const child = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 60_000 });
  assert.equal(child.status, 0, `child process failed: ${child.stderr}`);
  return JSON.parse(child.stdout);
}

const TS = 1700000000123;
// The expected line: the core fields and `fields`, every object's keys sorted
// (the keys used here are ASCII, where UTF-16 and byte order agree).
const sortKeys = (value) =>
  value && typeof value === 'object' && !Array.isArray(value)
    ? Object.fromEntries(Object.keys(value).sort().map((key) => [key, sortKeys(value[key])]))
    : value;
const lineOf = (fields) =>
  JSON.stringify(sortKeys({
    level: 'info', message: 'hi', service: 'api', timestamp: '2023-11-14T22:13:20.123+00:00', ...fields,
  }));

test('the first good call installs; a repeat answers by comparing texts byte for byte', () => {
  const answers = inFreshProcess((addon) => [
    addon.configureNative('{}'),
    addon.configureNative('{}'),
    addon.configureNative('{ }'),
    addon.configureNative('{"maxDepth":10}'),
    addon.configureNative('not json at all'),
    addon.configureNative('{}'),
  ]);
  assert.deepEqual(answers, [true, true, false, false, false, true]);
});

test('a failed first call leaves no trace and a later good one installs', () => {
  const bad = rejected;
  const answers = inFreshProcess(
    new Function('addon', `
      const bad = ${JSON.stringify(bad)};
      const first = bad.map((text) => addon.configureNative(text));
      const good = '{"sensitiveFields":["ssn"]}';
      return {
        first,
        good: addon.configureNative(good),
        again: bad.map((text) => addon.configureNative(text)),
        line: addon.fastSerializeFromJson('info', 'hi', ${TS}, 'api', '{"ssn":"123"}'),
      };`),
  );
  assert.deepEqual(answers.first, bad.map(() => false));
  assert.equal(answers.good, true);
  assert.deepEqual(answers.again, bad.map(() => false));
  assert.equal(answers.line, lineOf({ ssn: '[REDACTED]' }));
});

test('unknown keys leave no trace in the record but are part of the installed text', () => {
  const result = inFreshProcess((addon) => {
    const text = '{"x":{"nested":[1,2]},"sensitiveFields":["ssn"],"y":null}';
    return {
      first: addon.configureNative(text),
      withoutUnknown: addon.configureNative('{"sensitiveFields":["ssn"]}'),
      same: addon.configureNative(text),
      line: addon.fastSerializeFromJson('info', 'hi', 1700000000123, 'api', '{"x":"kept","ssn":"1"}'),
    };
  });
  assert.deepEqual(
    { first: result.first, withoutUnknown: result.withoutUnknown, same: result.same },
    { first: true, withoutUnknown: false, same: true },
  );
  assert.equal(result.line, lineOf({ ssn: '[REDACTED]', x: 'kept' }));
});

test('an installed document shows its defaults, lower-cased names and compiled patterns', () => {
  const lines = inFreshProcess((addon) => {
    addon.configureNative(JSON.stringify({
      sensitiveFields: ['Passwort', 'PASSWORT'],
      redactPatterns: ['\\d{4}'],
      maskingRules: [{ pattern: 'card', flags: 'i', spec: { unmaskEnd: 4 } }, { pattern: '^pin$' }],
    }));
    const serialize = (metadata) => addon.fastSerializeFromJson('info', 'hi', 1700000000123, 'api', JSON.stringify(metadata));
    return [
      serialize({ passwort: 'x', MeinPASSWORT: 'y', note: 'code 1234 ok' }),
      serialize({ CardNumber: '4111111111111111', pin: '1234' }),
      serialize({ long: 'a'.repeat(301) }),
    ];
  });
  assert.equal(lines[0], lineOf({ MeinPASSWORT: '[REDACTED]', note: 'code [REDACTED] ok', passwort: '[REDACTED]' }));
  assert.equal(lines[1], lineOf({ CardNumber: '************1111', pin: '' }));
  assert.equal(lines[2], lineOf({ long: `${'a'.repeat(297)}...` }));
});

test('before any installation the built-in record applies: depth 0, length 0, no sanitising', () => {
  const lines = inFreshProcess((addon) => {
    const serialize = (text) => addon.fastSerializeFromJson('info', 'hi', 1700000000123, 'api', text);
    return [
      serialize('{"user":"bob"}'),
      serialize('{"password":{"a":1}}'),
      serialize('"hello"'),
      serialize('""'),
    ];
  });
  assert.deepEqual(lines, [
    lineOf({ user: '[MAX_DEPTH]' }),
    lineOf({ password: '[MAX_DEPTH]' }),
    lineOf({ metadata: '...' }),
    lineOf({ metadata: '' }),
  ]);
});

test('concurrent calls from worker threads install exactly one record', () => {
  const result = inFreshProcess(async (addon, root) => {
    const { Worker } = require('node:worker_threads');
    const workers = 8;
    // Even workers share one text; odd workers each bring their own.
    const texts = Array.from({ length: workers }, (_, i) =>
      i % 2 === 0 ? '{"maxDepth":3}' : `{"maxDepth":${100 + i}}`);
    const gate = new Int32Array(new SharedArrayBuffer(8));
    const script = `
      const { parentPort, workerData } = require('node:worker_threads');
      const addon = require(${JSON.stringify(root)});
      const gate = new Int32Array(workerData.gate);
      Atomics.add(gate, 1, 1);
      Atomics.wait(gate, 0, 0);  // released together
      parentPort.postMessage(addon.configureNative(workerData.text));`;
    const answers = Promise.all(texts.map((text) => new Promise((resolve, reject) => {
      const worker = new Worker(script, { eval: true, workerData: { text, gate: gate.buffer } });
      worker.once('message', resolve);
      worker.once('error', reject);
    })));
    while (Atomics.load(gate, 1) < workers) await new Promise((r) => setTimeout(r, 5));
    Atomics.store(gate, 0, 1);
    Atomics.notify(gate, 0);
    const results = await answers;
    const winners = [...new Set(texts.filter((_, i) => results[i]))];
    return {
      texts,
      results,
      winners,
      mainAgrees: winners.length === 1 && addon.configureNative(winners[0]),
      others: texts.filter((t) => t !== winners[0]).map((t) => addon.configureNative(t)),
    };
  });
  assert.equal(result.winners.length, 1, 'exactly one text wins');
  const [winner] = result.winners;
  result.texts.forEach((text, i) => assert.equal(result.results[i], text === winner, `worker ${i}`));
  assert.equal(result.mainAgrees, true);
  assert.ok(result.others.every((answer) => answer === false));
});

test('after an installation every thread uses the installed record', () => {
  const lines = inFreshProcess(async (addon, root) => {
    const { Worker } = require('node:worker_threads');
    addon.configureNative('{"sensitiveFields":["ssn"],"maxDepth":2}');
    const script = `
      const { parentPort } = require('node:worker_threads');
      const addon = require(${JSON.stringify(root)});
      parentPort.postMessage(addon.fastSerializeFromJson('info', 'hi', 1700000000123, 'api', '{"u":{"ssn":"1","n":"bob"}}'));`;
    const fromWorker = await new Promise((resolve, reject) => {
      const worker = new Worker(script, { eval: true });
      worker.once('message', resolve);
      worker.once('error', reject);
    });
    return [addon.fastSerializeFromJson('info', 'hi', 1700000000123, 'api', '{"u":{"ssn":"1","n":"bob"}}'), fromWorker];
  });
  const expected = lineOf({ u: { n: 'bob', ssn: '[REDACTED]' } });
  assert.deepEqual(lines, [expected, expected]);
});
