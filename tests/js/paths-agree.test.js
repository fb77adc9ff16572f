'use strict';
// The live path and the JSON path share their value rules: redaction reads
// the whole value and only a value that was over the limit is cut, on both.
// Where the two paths differ by design, each difference has its case here.
const test = require('node:test');
const assert = require('node:assert/strict');
const { inChild, lineOf } = require('./support/child');

test('redaction reads the whole value, then only an over-long value is cut', () => {
  const cases = [
    // [maxStringLength, patterns, value, expected]
    [20, ['\\b\\d{16}\\b', 'tok_[a-z0-9]{12}'], 'card 4111111111111111 ok', 'card [REDACTED] ok'],
    [20, ['\\b\\d{16}\\b', 'tok_[a-z0-9]{12}'], 'order 77 card 4111111111111111', 'order 77 card [RE...'],
    [20, ['\\b\\d{16}\\b', 'tok_[a-z0-9]{12}'], 'see tok_abcdef123456 now please', 'see [REDACTED] no...'],
    [10, ['\\.\\.\\.', 'ghij'], 'abcdefghijkl', 'abcdef[...'],
    [10, ['\\.\\.\\.', 'ghij'], 'a...b', 'a[REDACTED]b'],
    [10, ['my'], 'my secret', '[REDACTED] secret'],
  ];
  for (const [limit, patterns, value, expected] of cases) {
    const config = JSON.stringify({ maxStringLength: limit, redactPatterns: patterns });
    const out = inChild(config, new Function('addon', `
      const value = ${JSON.stringify(value)};
      return [
        addon.fastSerialize('info', 'm', 0, 's', { v: value }),
        addon.fastSerializeFromJson('info', 'm', 0, 's', JSON.stringify({ v: value })),
        addon.fastSerializeFromJsonDual('info', 'm', 0, 's', JSON.stringify({ v: value })).masked,
      ];`));
    const line = lineOf({ v: JSON.stringify(expected) });
    assert.deepEqual(out, [line, line, line], `${value} under ${limit}`);
  }
});

test('a 1 MB value is redacted whole on both paths', () => {
  const out = inChild(
    '{"maxStringLength":300,"redactPatterns":["\\\\b\\\\d{16}\\\\b"]}',
    ({ fastSerialize, fastSerializeFromJson }) => {
      const value = 'x'.repeat(1 << 20) + ' 4111111111111111';
      const live = JSON.parse(fastSerialize('info', 'm', 0, 's', { v: value })).v;
      const text = JSON.parse(fastSerializeFromJson('info', 'm', 0, 's', JSON.stringify({ v: value }))).v;
      return [live.length, live === text, live.endsWith('x...')];
    },
  );
  assert.deepEqual(out, [300, true, true]);
});

test('the paths differ where their sources do', () => {
  const out = inChild('{"maxDepth":1,"sensitiveFields":["trunc"]}', (addon) => {
    const json = (value) => JSON.parse(addon.fastSerializeFromJson('info', 'm', 0, 's', JSON.stringify(value)));
    const live = (value) => JSON.parse(addon.fastSerialize('info', 'm', 0, 's', value));
    // 501 keys written in reverse key order.
    const reversed = {};
    for (let i = 500; i >= 0; --i) reversed[`k${String(i).padStart(4, '0')}`] = i;
    const keysOf = (o) => Object.keys(o).filter((k) => k !== '_truncated');
    const cyclic = { a: 1 };
    cyclic.self = cyclic;
    return {
      // JSON text keeps the first 500 in key order, a live object the first
      // 500 in for-in order.
      survivorsJson: [keysOf(json({ o: reversed }).o).includes('k0000'), keysOf(json({ o: reversed }).o).includes('k0500')],
      survivorsLive: [keysOf(live({ o: reversed }).o).includes('k0000'), keysOf(live({ o: reversed }).o).includes('k0500')],
      // The markers that limiting adds are walked on the JSON path (here
      // judged sensitive), not on the live path.
      markerJson: json({ o: reversed }).o._truncated,
      markerLive: live({ o: reversed }).o._truncated,
      // Integers keep their form in JSON text; live numbers are doubles.
      numbers: [
        addon.fastSerializeFromJson('info', 'm', 0, 's', '{"n":5}').includes('"n":5,'),
        addon.fastSerialize('info', 'm', 0, 's', { n: 5 }).includes('"n":5.0,'),
      ],
      // Error objects and cycles exist only among live values.
      error: live({ e: new TypeError('bad') }).e,
      cycle: live(cyclic).self,
    };
  });
  assert.deepEqual(out.survivorsJson, [true, false]);
  assert.deepEqual(out.survivorsLive, [false, true]);
  assert.equal(out.markerJson, '[REDACTED]');
  assert.equal(out.markerLive, '1 keys omitted');
  assert.deepEqual(out.numbers, [true, true]);
  assert.equal(out.error.message, 'bad');
  assert.equal(out.error.name, 'TypeError');
  assert.equal(out.cycle, '[Circular]');
});

test('a getter that logs while its object is walked gets a line of its own', () => {
  const out = inChild('{"sensitiveFields":["password"]}', ({ fastSerialize, fastSerializeFromJson }) => {
    const inner = [];
    const meta = {
      a: 'first',
      get b() {
        inner.push(fastSerialize('warn', 'inner', 0, 'svc', { password: 'x', z: [1, 2] }));
        inner.push(fastSerializeFromJson('warn', 'inner', 0, 'svc', '{"q":"w"}'));
        return 'second';
      },
      c: { d: 'third' },
    };
    return { outer: fastSerialize('info', 'outer', 0, 'svc', meta), inner };
  });
  assert.equal(
    out.outer,
    '{"a":"first","b":"second","c":{"d":"third"},"level":"info","message":"outer","service":"svc","timestamp":"1970-01-01T00:00:00+00:00"}',
  );
  assert.deepEqual(out.inner, [
    '{"level":"warn","message":"inner","password":"[REDACTED]","service":"svc","timestamp":"1970-01-01T00:00:00+00:00","z":[1.0,2.0]}',
    '{"level":"warn","message":"inner","q":"w","service":"svc","timestamp":"1970-01-01T00:00:00+00:00"}',
  ]);
});

test('lines with characters beyond ASCII come back whole from every serializer', () => {
  const out = inChild('{"maxStringLength":1000}', (addon) => {
    const texts = ['café ü ß', '東京 ⚙ and é', '😀 astral 𝄞', 'ÿ\u0100', '\u00a0\u0080', 'plain'];
    // Texts are read one way below 256 units and another from there on.
    for (let length = 252; length <= 257; length++) texts.push(`${'é'.repeat(length - 2)}😀`);
    return texts.map((text) => {
      const meta = { text, [text]: 1 };
      const live = addon.fastSerialize('info', text, 0, 's', meta);
      const json = addon.fastSerializeFromJson('info', text, 0, 's', JSON.stringify(meta));
      const dual = addon.fastSerializeFromJsonDual('info', text, 0, 's', JSON.stringify(meta));
      const parsed = JSON.parse(json);
      return [parsed.text === text, parsed.message === text, parsed[text] === 1, JSON.parse(live).text === text, dual.raw === json, dual.masked === json];
    });
  });
  for (const row of out) assert.deepEqual(row, [true, true, true, true, true, true]);
});
