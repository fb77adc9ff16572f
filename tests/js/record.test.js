'use strict';
// The kirvane-native/record entry: a logger's JSON record becomes the line
// fastSerializeFromJson gives for the same entry.
const test = require('node:test');
const assert = require('node:assert/strict');
const { inChild } = require('./support/child');

const CONFIG = JSON.stringify({
  sensitiveFields: ['password'],
  redactPatterns: ['\\d{4}-\\d{4}'],
  maskingRules: [{ pattern: 'card', spec: { unmaskEnd: 2 } }],
  maxStringLength: 20,
});

// Runs body(addon, record) in a child with CONFIG installed.
function withRecord(body) {
  return inChild(
    CONFIG,
    new Function('addon', `
      const record = require(require('node:path').join(packageRoot, 'record.js'));
      return (${body.toString()})(addon, record);`),
  );
}

test('a record gives the line of its fields and the rest as metadata', () => {
  const result = withRecord((addon, { recordFormat }) => {
    const format = recordFormat({ service: 'api' });
    const cases = [
      [
        { level: 30, time: 1700000000123, pid: 7, hostname: 'h', msg: 'hi', password: 'p', card: '12345678' },
        ['info', 'hi', 1700000000123, 'api', { pid: 7, hostname: 'h', password: 'p', card: '12345678' }],
      ],
      [
        { level: 'error', message: 'm', timestamp: '2023-11-14T22:13:20.123Z', service: 'own', note: 'pin 1234-5678' },
        ['error', 'm', 1700000000123, 'own', { note: 'pin 1234-5678' }],
      ],
      [
        { level: 60, time: 5, msg: 'x', message: 'y', nested: { password: 1, list: [1, 'two'] } },
        ['fatal', 'x', 5, 'api', { 'record.message': 'y', nested: { password: 1, list: [1, 'two'] } }],
      ],
    ];
    return cases.map(([record, [level, message, time, service, metadata]]) => [
      format.serialize(JSON.stringify(record) + '\n'),
      addon.fastSerializeFromJson(level, message, time, service, JSON.stringify(metadata)),
      format.serializeLine(JSON.stringify(record)),
    ]);
  });
  for (const [ours, expected, withNewline] of result) {
    assert.equal(ours, expected);
    assert.equal(withNewline, `${expected}\n`);
  }
});

test('records that are no object, missing times, options and bad arguments', () => {
  const result = withRecord((addon, { recordFormat, INVALID_RECORD_LINE }) => {
    const format = recordFormat();
    const invalid = ['', 'x', '5', '[]', '{"a":'].map(
      (text) => format.serialize(text) === INVALID_RECORD_LINE && format.serializeLine(text) === `${INVALID_RECORD_LINE}\n`,
    );
    const before = format.timeReplaced;
    const start = Date.now();
    const line = JSON.parse(format.serialize('{"msg":"no time","time":"soon"}'));
    const errors = [];
    for (const options of [{ levelKeys: 'level' }, { nope: true }, null]) {
      try {
        recordFormat(options);
      } catch (error) {
        errors.push(error.message);
      }
    }
    let badFormat;
    try {
      require(require('node:path').join(packageRoot, 'native_tools.js')).serializeRecord({}, '{}');
    } catch (error) {
      badFormat = error.message;
    }
    return {
      invalid,
      counted: format.timeReplaced - before,
      recent: Date.parse(line.timestamp) >= start - 1 && Date.parse(line.timestamp) <= Date.now(),
      keptTime: line.time,
      errors,
      badFormat,
      mainExports: Object.keys(addon).length,
    };
  });
  assert.deepEqual(result, {
    invalid: [true, true, true, true, true],
    counted: 1,
    recent: true,
    keptTime: 'soon',
    errors: [
      'kirvane-native: the record option levelKeys must be an array of strings',
      'kirvane-native: unknown record option nope',
      'kirvane-native: record options must be an object',
    ],
    badFormat: 'A record format made by createRecordFormat was expected',
    mainExports: 5,
  });
});

test('redactMessage cleans the message; cleanText cleans any text', () => {
  const result = withRecord((addon, { recordFormat, cleanText }) => {
    const record = JSON.stringify({ msg: '\u001b[1mcode 1234-5678', time: 0 });
    return [
      JSON.parse(recordFormat().serialize(record)).message,
      JSON.parse(recordFormat({ redactMessage: true }).serialize(record)).message,
      cleanText('\u001b[1mcode 1234-5678'),
    ];
  });
  assert.deepEqual(result, ['\u001b[1mcode 1234-5678', 'code [REDACTED]', 'code [REDACTED]']);
});

test('record formats work in worker threads under the configuration of the process', () => {
  const result = withRecord(async () => {
    const { Worker } = require('node:worker_threads');
    const script = `
      const record = require(${JSON.stringify(require('node:path').join(packageRoot, 'record.js'))});
      require('node:worker_threads').parentPort.postMessage(
        record.recordFormat().serialize('{"password":"p","time":0}'));`;
    const worker = new Worker(script, { eval: true });
    return new Promise((resolve, reject) => {
      worker.once('message', resolve);
      worker.once('error', reject);
    });
  });
  assert.equal(
    result,
    '{"level":"info","message":"","password":"[REDACTED]","service":"unknown","timestamp":"1970-01-01T00:00:00+00:00"}',
  );
});

test('the ESM forms of the record, pino and winston entries share the CommonJS ones', async () => {
  const path = require('node:path');
  const { pathToFileURL } = require('node:url');
  const root = path.join(__dirname, '..', '..');
  const load = (name) => import(pathToFileURL(path.join(root, name)).href);
  const [record, pino, winston] = await Promise.all(['record.mjs', 'pino.mjs', 'winston.mjs'].map(load));
  assert.equal(record.recordFormat, require(path.join(root, 'record.js')).recordFormat);
  assert.equal(pino.default, require(path.join(root, 'pino.js')).kirvaneTransport);
  assert.equal(pino.kirvaneDestination, require(path.join(root, 'pino.js')).kirvaneDestination);
  assert.equal(winston.kirvaneFormat, require(path.join(root, 'winston.js')).kirvaneFormat);
});

test('index setters that code put on Array.prototype take nothing of serializeLines', () => {
  const result = withRecord((addon, { recordFormat }) => {
    const format = recordFormat({ service: 'api' });
    let hits = 0;
    for (const index of ['0', '1', '6']) {
      Object.defineProperty(Array.prototype, index, { set: () => ++hits, get: () => 'inherited', configurable: true });
    }
    const lines = format.serializeLines(Buffer.from('{"msg":"a","time":5}\nnope\n'));
    for (const index of ['0', '1', '6']) delete Array.prototype[index];
    return { hits, text: lines.output.toString(), records: lines.records, unparsed: lines.unparsed, lines: lines.lines };
  });
  assert.equal(result.hits, 0);
  assert.deepEqual([result.records, result.unparsed, result.lines], [1, 1, 2]);
  assert.equal(result.text.split('\n').length, 3);
});
