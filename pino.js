'use strict';
// The `kirvane-native/pino` entry: pino's lines turned into our lines
// through the record path, as a destination stream in the logging thread or
// as a transport target in pino's worker. pino's numeric levels become
// labels; pid, hostname and every other field pino writes stay as metadata,
// masked under the installed configuration.
//
//   const logger = pino(kirvaneDestination({ service: 'api' }));
//   const logger = pino({ transport: { target: 'kirvane-native/pino', options: { service: 'api', config } } });
//
// pino's worker thread shares the configuration installed in the process;
// `config` (an object or its JSON text) installs one first, for a process
// that installs none elsewhere.
const { EventEmitter } = require('node:events');
const { Writable } = require('node:stream');
const { recordFormat, RECORD_OPTION_NAMES } = require('./record');

// Where the lines go: a stream the caller gave, else pino's own file
// destination (sonic-boom) on a file descriptor or path, stdout by default.
// Options of pino's file destination that are passed on to it.
const FILE_OPTIONS = ['minLength', 'maxLength', 'mkdir', 'append', 'fsync'];

function openTarget(dest, sync, fileOptions) {
  if (dest !== null && typeof dest === 'object' && typeof dest.write === 'function') return dest;
  const pino = require('pino');
  return pino.destination({ ...fileOptions, dest: dest ?? 1, sync: sync ?? true });
}

const FORWARDED_EVENTS = ['ready', 'drain', 'error', 'finish', 'close'];

class KirvaneDestination extends EventEmitter {
  #format;
  #target;

  constructor(options = {}) {
    super();
    const { dest, sync, config, ...rest } = options;
    const fileOptions = {};
    const formatOptions = {};
    for (const [key, value] of Object.entries(rest)) (FILE_OPTIONS.includes(key) ? fileOptions : formatOptions)[key] = value;
    if (config !== undefined) require('./config').configure(config);
    this.#format = recordFormat(formatOptions);
    this.#target = openTarget(dest, sync, fileOptions);
    for (const event of FORWARDED_EVENTS) {
      if (typeof this.#target.on === 'function') this.#target.on(event, (...args) => this.emit(event, ...args));
    }
  }

  // pino writes one record per call, ending in "\n"; several at once are
  // taken apart.
  write(chunk) {
    const text = typeof chunk === 'string' ? chunk : String(chunk);
    const end = text.indexOf('\n');
    if (end === -1 || end === text.length - 1) return this.#target.write(this.#format.serializeLine(text));
    let lines = '';
    for (const line of text.split('\n')) {
      if (line.trim() !== '') lines += this.#format.serializeLine(line);
    }
    return this.#target.write(lines);
  }

  flush(callback) {
    if (typeof this.#target.flush === 'function') return this.#target.flush(callback);
    if (callback) process.nextTick(callback);
  }

  flushSync() {
    if (typeof this.#target.flushSync === 'function') this.#target.flushSync();
  }

  end() {
    if (typeof this.#target.end === 'function') this.#target.end();
  }

  destroy() {
    if (typeof this.#target.destroy === 'function') this.#target.destroy();
  }

  reopen(file) {
    if (typeof this.#target.reopen === 'function') this.#target.reopen(file);
  }

  // Records that had no readable time and got the time of processing.
  get timeReplaced() {
    return this.#format.timeReplaced;
  }
}

function kirvaneDestination(options) {
  return new KirvaneDestination(options);
}

// The transport target: pino's worker hands over text in pieces that need
// not end at a line, so the lines are put back together first.
async function kirvaneTransport(options = {}) {
  // pino adds options of its own ($context, pinoWillSendConfig, ...): only
  // ours are passed on.
  const known = new Set([...RECORD_OPTION_NAMES, ...FILE_OPTIONS, 'dest', 'sync', 'config']);
  const ours = Object.fromEntries(Object.entries(options).filter(([key]) => known.has(key)));
  const destination = kirvaneDestination({ sync: false, ...ours });
  let tail = '';
  return new Writable({
    decodeStrings: false,
    write(chunk, encoding, callback) {
      const text = tail + chunk;
      const last = text.lastIndexOf('\n');
      tail = text.slice(last + 1);
      if (last !== -1) destination.write(text.slice(0, last + 1));
      callback();
    },
    final(callback) {
      if (tail.trim() !== '') destination.write(`${tail}\n`);
      destination.once('close', () => callback());
      destination.once('error', callback);
      destination.end();
    },
  });
}

module.exports = { kirvaneDestination, KirvaneDestination, kirvaneTransport, default: kirvaneTransport };
