'use strict';
// The `kirvane-native/winston` entry: a winston format that writes our line
// into the info's message symbol, where winston's transports read it.
//
//   winston.createLogger({ format: kirvaneFormat({ service: 'api' }), transports: [...] });
//
// The metadata is the info's own enumerable fields besides level and
// message (splat and the other symbols are dropped); the timestamp is
// info.timestamp when it is a number, a Date or an RFC 3339 text (what
// winston's timestamp() writes), else the time of processing; info.service
// wins over the service option. A timestamp that is none of those, or a
// service that is not a string, stays as metadata under "record.timestamp"
// or "record.service", as the record path keeps such fields.
const { fastSerialize } = require('./index.js');
const tools = require('./native_tools');

const MESSAGE = Symbol.for('message');
const RENAMED_PREFIX = 'record.';
const RFC3339 = /^[+-]?\d{4,6}-\d\d-\d\d[Tt ]\d\d:\d\d:\d\d(\.\d+)?([Zz]|[+-]\d\d:\d\d)$/;

function timeOf(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (value instanceof Date) {
    const time = value.getTime();
    return Number.isNaN(time) ? undefined : time;
  }
  if (typeof value === 'string' && RFC3339.test(value)) {
    const time = tools.readTimestampText(value);
    return Number.isNaN(time) ? undefined : time;
  }
  return undefined;
}

function renamedKey(info, key) {
  let renamed = RENAMED_PREFIX + key;
  while (Object.hasOwn(info, renamed)) renamed = RENAMED_PREFIX + renamed;
  return renamed;
}

class KirvaneFormat {
  constructor(options = {}) {
    this.options = options;
    this.service = options.service ?? 'unknown';
    this.redactMessage = options.redactMessage === true;
  }

  transform(info) {
    const metadata = {};
    let timestamp;
    let service = this.service;
    for (const key of Object.keys(info)) {
      if (key === 'level' || key === 'message') continue;
      const value = info[key];
      if (key === 'timestamp') {
        timestamp = timeOf(value);
        if (timestamp !== undefined) continue;
      } else if (key === 'service' && typeof value === 'string') {
        service = value;
        continue;
      }
      metadata[key === 'timestamp' || key === 'service' ? renamedKey(info, key) : key] = value;
    }
    const message = typeof info.message === 'string' ? info.message : info.message === undefined ? '' : String(info.message);
    info[MESSAGE] = fastSerialize(
      String(info.level),
      this.redactMessage ? tools.cleanText(message) : message,
      timestamp ?? Date.now(),
      service,
      metadata,
    );
    return info;
  }
}

// A format object as winston's combine() and createLogger() take it.
function kirvaneFormat(options) {
  return new KirvaneFormat(options);
}

module.exports = { kirvaneFormat, KirvaneFormat };
