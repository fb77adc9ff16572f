'use strict';
// fastSerialize: live metadata walked under the limits, the key verdicts and
// the string clean-up. Each configuration runs in its own process.
const test = require('node:test');
const assert = require('node:assert/strict');
const { inChild, lineOf } = require('./support/child');

const HEAD = '"level":"info","message":"m","service":"s","timestamp":"1970-01-01T00:00:00+00:00"';

test('value kinds, absent metadata and top-level values (empty configuration)', () => {
  const lines = inChild('{}', ({ fastSerialize }) => {
    const line = (metadata) => fastSerialize('info', 'm', 0, 's', metadata);
    function fn() {}
    return {
      absent: [fastSerialize('info', 'm', 0, 's'), line(undefined), line(null)],
      kinds: line({ count: 5, ratio: 0.5, bad: NaN, big: 10n, fn, sym: Symbol('x'), u: undefined, t: true, inf: -Infinity }),
      topLevel: [line('text'), line(5), line(false), line([1, 'a', null]), line(fn), line(Symbol('s')), line(3n), line(NaN)],
      inherited: line(Object.create({ inherited: 1 }, { own: { value: 2, enumerable: true }, hidden: { value: 3 } })),
      sorted: line({ b: 1, a: 2, B: 3, level: 'ignored', Level: 'kept' }),
      builtins: line({ date: new Date(0), map: new Map([[1, 2]]), set: new Set([1]) }),
      typed: line({ bytes: new Uint8Array(12) }),
      nulKey: line({ 'a\u0000b': 1 }),
    };
  });
  const bare = `{${HEAD}}`;
  assert.deepEqual(lines.absent, [bare, bare, bare]);
  assert.equal(
    lines.kinds,
    lineOf({ bad: 'null', big: 'null', count: '5.0', fn: '"[Unsupported]"', inf: 'null', ratio: '0.5', sym: '"[Unsupported]"', t: 'true', u: 'null' }),
  );
  const meta = (text) => `{"level":"info","message":"m","metadata":${text},"service":"s","timestamp":"1970-01-01T00:00:00+00:00"}`;
  assert.deepEqual(lines.topLevel, [
    meta('"text"'),
    meta('5.0'),
    meta('false'),
    meta('[1.0,"a",null]'),
    meta('"[Unsupported]"'),
    meta('"[Unsupported]"'),
    bare,
    bare,
  ]);
  assert.equal(lines.inherited, lineOf({ inherited: '1.0', own: '2.0' }));
  assert.equal(lines.sorted, `{"B":3.0,"Level":"kept","a":2.0,"b":1.0,${HEAD}}`);
  assert.equal(lines.builtins, lineOf({ date: '{}', map: '{}', set: '{}' }));
  // Sorted as strings; JSON.parse would reorder integer-like keys.
  const bytes = lines.typed.match(/"bytes":\{([^}]*)\}/)[1];
  assert.equal(bytes, ['0', '1', '10', '11', '2', '3', '4', '5', '6', '7', '8', '9'].map((k) => `"${k}":0.0`).join(','));
  assert.equal(lines.nulKey, `{"a\\u0000b":1.0,${HEAD}}`);
});

test('cycles are cut, shared siblings are walked twice', () => {
  const out = inChild('{}', ({ fastSerialize }) => {
    const self = { a: 1 };
    self.self = self;
    const shared = { v: 1 };
    const list = [1];
    list.push(list);
    const ring = { name: 'root', next: { next: {} } };
    ring.next.next.back = ring;
    return [self, { left: shared, right: shared }, { list }, ring].map((m) =>
      JSON.parse(fastSerialize('info', 'm', 0, 's', m)),
    );
  });
  assert.equal(out[0].self, '[Circular]');
  assert.equal(out[0].a, 1);
  assert.deepEqual([out[1].left, out[1].right], [{ v: 1 }, { v: 1 }]);
  assert.deepEqual(out[2].list, [1, '[Circular]']);
  assert.equal(out[3].next.next.back, '[Circular]');
});

test('depth limit, and the built-in record before any installation', () => {
  const depth0 = inChild('{"maxDepth":0,"sensitiveFields":["password"]}', ({ fastSerialize }) => [
    fastSerialize('info', 'm', 0, 's', { a: 1, password: { deep: 1 } }),
    fastSerialize('info', 'm', 0, 's', [1]),
  ]);
  assert.equal(depth0[0], lineOf({ a: '"[MAX_DEPTH]"', password: '"[REDACTED]"' }));
  assert.equal(depth0[1], `{"level":"info","message":"m","metadata":["[MAX_DEPTH]"],"service":"s","timestamp":"1970-01-01T00:00:00+00:00"}`);

  const depth1 = inChild('{"maxDepth":1}', ({ fastSerialize }) => fastSerialize('info', 'm', 0, 's', { a: { b: 1 } }));
  assert.equal(depth1, `{"a":{"b":"[MAX_DEPTH]"},${HEAD}}`);

  const builtIn = inChild(undefined, ({ fastSerialize }) => [
    fastSerialize('info', 'm', 0, 's', { a: 'x' }),
    fastSerialize('info', 'm', 0, 's', 'abc'),
    fastSerialize('info', 'm', 0, 's', ''),
  ]);
  assert.equal(builtIn[0], `{"a":"[MAX_DEPTH]",${HEAD}}`);
  assert.equal(JSON.parse(builtIn[1]).metadata, '...');
  assert.equal(JSON.parse(builtIn[2]).metadata, '');
});

test('500 properties and 1000 elements are read; the rest is counted, never read', () => {
  const out = inChild('{}', ({ fastSerialize }) => {
    let lateGetterRan = false;
    const wide = {};
    for (let i = 0; i < 500; i++) wide[`k${i}`] = i;
    Object.defineProperty(wide, 'late', { enumerable: true, get() { lateGetterRan = true; return 1; } });
    const long = Array.from({ length: 1001 }, (_, i) => i);
    Object.defineProperty(long, 1000, { get() { lateGetterRan = true; return 1; } });
    const withOwnMarker = { _truncated: 'mine' };
    for (let i = 0; i < 600; i++) withOwnMarker[`x${i}`] = i;
    const wideLine = JSON.parse(fastSerialize('info', 'm', 0, 's', { wide, long, withOwnMarker }));
    return {
      wideKeys: Object.keys(wideLine.wide).length,
      wideMarker: wideLine.wide._truncated,
      hasLate: 'late' in wideLine.wide,
      longLength: wideLine.long.length,
      longTail: wideLine.long.slice(-2),
      ownMarker: wideLine.withOwnMarker._truncated,
      lateGetterRan,
    };
  });
  assert.deepEqual(out, {
    wideKeys: 501,
    wideMarker: '1 keys omitted',
    hasLate: false,
    longLength: 1001,
    longTail: [999, '[1 items omitted]'],
    ownMarker: '101 keys omitted',
    lateGetterRan: false,
  });
  const depth0 = inChild('{"maxDepth":0}', ({ fastSerialize }) => {
    const wide = {};
    for (let i = 0; i < 502; i++) wide[`k${i}`] = i;
    return JSON.parse(fastSerialize('info', 'm', 0, 's', wide))._truncated;
  });
  assert.equal(depth0, '2 keys omitted');
});

test('Error objects show name, message and stack only, sanitised', () => {
  const out = inChild('{}', ({ fastSerialize }) => {
    const err = new TypeError('bad \u001b[31mthing\u001b[0m');
    err.custom = 'not written';
    err.stack = 'x'.repeat(400);
    return JSON.parse(fastSerialize('info', 'm', 0, 's', { err, plain: new Error('m') }));
  });
  assert.deepEqual(Object.keys(out.err), ['message', 'name', 'stack']);
  assert.equal(out.err.message, 'bad thing');
  assert.equal(out.err.name, 'TypeError');
  assert.equal(out.err.stack, `${'x'.repeat(297)}...`);
  assert.equal(out.plain.message, 'm');
  assert.equal(out.plain.name, 'Error');
  assert.match(out.plain.stack, /^Error: m/);
});

test('a throwing getter reaches the caller; the line is dropped', () => {
  const out = inChild('{}', ({ fastSerialize }) => {
    const boom = new Error('boom');
    try {
      fastSerialize('info', 'm', 0, 's', { ok: 1, get bad() { throw boom; } });
      return 'no exception';
    } catch (error) {
      return error === boom ? 'same error' : String(error);
    }
  });
  assert.equal(out, 'same error');
});

test('key verdicts and string clean-up', () => {
  const config = JSON.stringify({
    sensitiveFields: ['Auth', 'password'],
    redactPatterns: ['\\d{3}-\\d{2}-\\d{4}'],
    maskingRules: [
      { pattern: 'card', flags: 'i', spec: { unmaskEnd: 4 } },
      { pattern: '^email$', spec: { keepAfter: '@', unmaskStart: 1 } },
    ],
    maxStringLength: 20,
  });
  const out = inChild(config, ({ fastSerialize }) =>
    JSON.parse(
      fastSerialize('\u001b[31minfo', 'ssn 123-45-6789', 0, 's', {
        Authorization: 'Bearer x',
        author: { name: 'x' },
        aut: 'kept',
        passwordHint: null,
        cardNumber: '4111111111111111222233334444',
        CARD_CVV: 123,
        email: 'alice@example.com',
        note: 'ssn 123-45-6789',
        long: '\u001b[1;31m' + 'y'.repeat(30),
        list: ['123-45-6789', { oauth: 1 }],
      }),
    ),
  );
  assert.equal(out.level, '\u001b[31minfo');
  assert.equal(out.message, 'ssn 123-45-6789');
  assert.equal(out.Authorization, '[REDACTED]');
  assert.equal(out.author, '[REDACTED]');
  assert.equal(out.aut, 'kept');
  assert.equal(out.passwordHint, '[REDACTED]');
  assert.equal(out.cardNumber, `${'*'.repeat(24)}4444`);
  assert.equal(out.CARD_CVV, '[REDACTED]');
  assert.equal(out.email, 'a****@example.com');
  assert.equal(out.note, 'ssn [REDACTED]');
  assert.equal(out.long, `${'y'.repeat(17)}...`);
  assert.deepEqual(out.list, ['[REDACTED]', { oauth: '[REDACTED]' }]);

  const unsanitized = inChild(
    JSON.stringify({ sensitiveFields: ['password'], redactPatterns: ['secret'], sanitize: false, maskingRules: [{ pattern: 'pin' }] }),
    ({ fastSerialize }) => JSON.parse(fastSerialize('info', 'm', 0, 's', { password: 'p', text: 'secret', pin: '1234' })),
  );
  assert.deepEqual([unsanitized.password, unsanitized.text, unsanitized.pin], ['p', 'secret', '']);
});

test('a million levels of nesting neither overflow the stack nor slow the cycle check', () => {
  const out = inChild('{"maxDepth":4294967295}', ({ fastSerialize }) => {
    const depth = 1000000;
    let object = {};
    let array = [];
    for (let i = 0; i < depth; i++) {
      object = { n: object };
      array = [array];
    }
    const objectLine = fastSerialize('info', 'm', 0, 's', object);
    const arrayLine = fastSerialize('info', 'm', 0, 's', array);
    // A cycle back to the top from far down the path.
    const top = { name: 'top' };
    let cursor = top;
    for (let i = 0; i < 1000; i++) cursor = cursor.child = {};
    cursor.back = top;
    const ringLine = fastSerialize('info', 'm', 0, 's', top);
    return {
      objectLength: objectLine.length,
      objectEnd: objectLine.slice(-60),
      arrayLength: arrayLine.length,
      ringHasCircular: ringLine.includes('"back":"[Circular]"'),
    };
  });
  // Each level adds {"n": and }, six bytes.
  assert.equal(out.objectLength, `{${HEAD}}`.length + ',"n":{}'.length + 999999 * 6);
  assert.ok(out.objectEnd.endsWith('}}},"service":"s","timestamp":"1970-01-01T00:00:00+00:00"}'));
  assert.ok(out.arrayLength > 2000000);
  assert.equal(out.ringHasCircular, true);
});
