'use strict';
// The three serializers on a small, a medium and a large log entry under a
// realistic masking configuration, beside JSON.stringify and
// safe-stable-stringify on the same entries in the same run.
const path = require('node:path');
const addon = require(path.resolve(__dirname, '..', '..'));
const stableStringify = require('safe-stable-stringify');
const { measure } = require('./measure');

const config = {
  sensitiveFields: ['password', 'secret', 'token', 'authorization', 'ssn'],
  redactPatterns: [
    '[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}',
    '\\b(?:\\d[ -]?){13,16}\\b',
    '(?i)bearer\\s+[A-Za-z0-9._~+/-]+=*',
  ],
  maskingRules: [
    { pattern: 'card', flags: 'i', spec: { unmaskEnd: 4, scope: 'digits' } },
    { pattern: '^phone$', spec: { unmaskEnd: 2, preserveLength: false } },
  ],
  maxDepth: 10,
  maxStringLength: 300,
  sanitize: true,
};
if (!addon.configureNative(JSON.stringify(config))) throw new Error('configuration rejected');

function request(i) {
  return {
    requestId: `req-${i}-7f3a9c`,
    method: 'POST',
    path: '/api/v2/orders',
    status: 201,
    durationMs: 12.75 + i,
    user: { id: 1000 + i, email: `user${i}@example.com`, roles: ['admin', 'billing'] },
    headers: { 'user-agent': 'Mozilla/5.0 (X11; Linux x86_64)', authorization: 'Bearer abc.def.ghi' },
  };
}

const small = { requestId: 'req-1-7f3a9c', userId: 42, path: '/api/v2/health', ok: true, durationMs: 1.5, note: 'card on file, customer asked for a refund', token: 'xyz', region: 'eu-west-1', retries: [0, 1], client: { name: 'mobile', version: '5.12.0' } };
const medium = {
  ...request(1),
  order: { items: [{ sku: 'A-1', qty: 2, price: 9.99 }, { sku: 'B-7', qty: 1, price: 120 }], cardNumber: '4111 1111 1111 1111', phone: '+1 555 0100' },
  message: 'payment accepted for user1@example.com with \u001b[32mgreen\u001b[0m status',
  tags: ['checkout', 'eu-west-1', 'canary'],
  previous: [request(2), request(3)],
  feature: { flags: { newCheckout: true, darkMode: false }, cohort: 'B', rollout: 0.25 },
};
const large = { batch: Array.from({ length: 34 }, (_, i) => ({ ...request(i), notes: `entry ${i} `.repeat(20) })), password: 'hunter2' };

const entries = { small, medium, large };

// The same masking done in JavaScript: a replacer for safe-stable-stringify
// with the configuration's sensitive names, patterns and rules (JavaScript
// has no inline (?i), so that pattern takes the i flag instead).
const jsPatterns = [
  new RegExp(config.redactPatterns[0], 'gu'),
  new RegExp(config.redactPatterns[1], 'gu'),
  new RegExp(config.redactPatterns[2].replace('(?i)', ''), 'giu'),
];
const ESCAPES = /[\u001b\u009b]\[[()#;?]*(?:[0-9]{1,4}(?:;[0-9]{0,4})*)?[0-9A-ORZcf-nqry=><]/g;
function maskInJs(key, value) {
  if (key !== '') {
    if (/card/i.test(key)) return typeof value === 'string' ? value.replace(/\d(?=(?:\D*\d){4})/g, '*') : '[REDACTED]';
    if (/^phone$/.test(key)) return typeof value === 'string' ? `${'*'.repeat(Math.min(8, Math.max(0, value.length - 2)))}${value.slice(-2)}` : '[REDACTED]';
    const lower = key.toLowerCase();
    if (config.sensitiveFields.some((name) => lower.includes(name))) return '[REDACTED]';
  }
  if (typeof value !== 'string') return value;
  let text = value.replace(ESCAPES, '');
  for (const pattern of jsPatterns) text = text.replace(pattern, '[REDACTED]');
  return text.length > config.maxStringLength ? `${text.slice(0, config.maxStringLength - 3)}...` : text;
}

const rows = [];
for (const [name, metadata] of Object.entries(entries)) {
  const json = JSON.stringify(metadata);
  const ts = 1700000000123;
  const baseline = measure(() => JSON.stringify({ level: 'info', message: 'm', service: 'api', timestamp: new Date(ts).toISOString(), ...metadata }));
  const results = {
    'JSON.stringify': baseline,
    'safe-stable-stringify': measure(() => stableStringify({ level: 'info', message: 'm', service: 'api', timestamp: new Date(ts).toISOString(), ...metadata })),
    'JS masking + safe-stable-stringify': measure(() => stableStringify({ level: 'info', message: 'm', service: 'api', timestamp: new Date(ts).toISOString(), ...metadata }, maskInJs)),
    fastSerialize: measure(() => addon.fastSerialize('info', 'm', ts, 'api', metadata)),
    fastSerializeFromJson: measure(() => addon.fastSerializeFromJson('info', 'm', ts, 'api', json)),
    fastSerializeFromJsonDual: measure(() => addon.fastSerializeFromJsonDual('info', 'm', ts, 'api', json)),
  };
  for (const [fn, ns] of Object.entries(results)) {
    rows.push({ entry: `${name} (${json.length} B)`, serializer: fn, 'ns/call': Math.round(ns), 'x JSON.stringify': (ns / baseline).toFixed(2) });
  }
}
console.table(rows);
