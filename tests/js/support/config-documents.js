'use strict';
// Configuration documents of the configuration tests, by the answer that
// configureNative gives for each in a fresh process.
const rejected = [
  '',
  'null',
  '42',
  'not json at all',
  '{"maxDepth":-1}',
  '{"maxDepth":10.0}',
  '{"sensitiveFields":[null]}',
  '{"maxDepth":1,"maxDepth":1}',
  '{"maskingRules":[{"flags":"i"}]}',
  '[[],[],[],1,2,true,3]',
  '{} trailing',
  '{"redactPatterns":["ok","(unclosed"]}',
  '{"redactPatterns":["(a)\\\\1"]}',
  '{"redactPatterns":["a(?=b)"]}',
  '{"maskingRules":[{"pattern":"fine"},{"pattern":"(?<=x)y"}]}',
];

const accepted = [
  '{}',
  '{ }',
  '[]',
  '{"maxDepth":10}',
  '{"maxDepth":3}',
  '{"sensitiveFields":["ssn"]}',
  '{"sensitiveFields":["ssn"],"maxDepth":2}',
  '{"x":{"nested":[1,2]},"sensitiveFields":["ssn"],"y":null}',
  JSON.stringify({
    sensitiveFields: ['Passwort', 'PASSWORT'],
    redactPatterns: ['\\d{4}'],
    maskingRules: [{ pattern: 'card', flags: 'i', spec: { unmaskEnd: 4 } }, { pattern: '^pin$' }],
  }),
];

module.exports = { rejected, accepted };
