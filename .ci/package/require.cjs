'use strict';
// CommonJS: the five functions, and one line under an installed configuration.
const assert = require('node:assert/strict');
const kirvane = require('kirvane-native');

assert.deepEqual(Object.keys(kirvane), [
  'ping',
  'fastSerialize',
  'configureNative',
  'fastSerializeFromJson',
  'fastSerializeFromJsonDual',
]);
assert.equal(kirvane.ping(), 'pong');
assert.equal(kirvane.configureNative(JSON.stringify({ sensitiveFields: ['password'] })), true);
assert.equal(
  kirvane.fastSerializeFromJson('info', 'm', 0, 's', '{"password":"x","user":"bob"}'),
  '{"level":"info","message":"m","password":"[REDACTED]","service":"s","timestamp":"1970-01-01T00:00:00+00:00","user":"bob"}',
);

// The config entry sees the same installed configuration.
const tools = require('kirvane-native/config');
assert.equal(tools.checkConfig(JSON.stringify({ sensitiveFields: ['password'] })).installed, 'same');
assert.match(tools.checkConfig('{"maxDepth":-1}').reason, /^maxDepth at byte 12: /);
