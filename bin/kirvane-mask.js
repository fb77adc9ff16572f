#!/usr/bin/env node
'use strict';
// kirvane-mask: masks JSON-lines log files with the same rules as the
// add-on. Reads the files (or standard input), gzip ones by their .gz name,
// and writes one masked line per input line to standard output, in input
// order. A line that is no JSON object is never copied: it becomes a
// "warn" record "unparsed line" holding its number and its cleaned text.
//
// Exit status: 0 done (or the reader of standard output stopped early);
// 1 --strict met a line that is no JSON object; 2 bad usage, a
// configuration that is rejected, an input that cannot be read, a gzip file
// that is corrupt or an output that cannot be written.
const fs = require('node:fs');
const zlib = require('node:zlib');
const { parseArgs } = require('node:util');
const { Worker } = require('node:worker_threads');

const USAGE =
  'usage: kirvane-mask --config config.json [--service NAME] [--jobs N] [--strict] [--redact-message] [FILE...]\n' +
  '  FILE  JSON-lines input, "-" or none for standard input; names ending in .gz are decompressed\n';

const PIECE_BYTES = 1 << 20;

class UsageError extends Error {}
class InputError extends Error {}

function readOptions(argv) {
  let parsed;
  try {
    parsed = parseArgs({
      args: argv,
      allowPositionals: true,
      options: {
        config: { type: 'string' },
        service: { type: 'string' },
        jobs: { type: 'string', default: '1' },
        strict: { type: 'boolean', default: false },
        'redact-message': { type: 'boolean', default: false },
        help: { type: 'boolean', default: false },
      },
    });
  } catch (error) {
    throw new UsageError(error.message);
  }
  const { values, positionals } = parsed;
  if (values.help) return { help: true };
  if (values.config === undefined) throw new UsageError('--config is required');
  const jobs = Number(values.jobs);
  if (!Number.isInteger(jobs) || jobs < 1 || jobs > 256) throw new UsageError('--jobs takes a whole number from 1 to 256');
  const formatOptions = { redactMessage: values['redact-message'] };
  if (values.service !== undefined) formatOptions.service = values.service;
  return {
    configFile: values.config,
    jobs,
    strict: values.strict,
    formatOptions,
    files: positionals.length === 0 ? ['-'] : positionals,
  };
}

function installConfig(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (error) {
    throw new InputError(`cannot read the configuration ${file}: ${error.message}`);
  }
  const { checkConfig, configure } = require('../config');
  const check = checkConfig(text);
  if (!check.ok) throw new InputError(`the configuration ${file} is rejected: ${check.reason}`);
  try {
    configure(text);
  } catch (error) {
    throw new InputError(`the configuration ${file} is not installed: ${error.message.replace(/^kirvane-native: /, '')}`);
  }
  return text;
}

// Every input opened before anything is written, so an unreadable one
// stops the run at once.
function openInputs(files) {
  return files.map((name) => {
    if (name === '-') return { name: 'standard input', fd: 0, size: 0, gzip: false };
    try {
      const fd = fs.openSync(name, 'r');
      const stat = fs.fstatSync(fd);
      if (stat.isDirectory()) throw new Error('is a directory');
      return { name, fd, size: stat.size, gzip: name.endsWith('.gz') };
    } catch (error) {
      throw new InputError(`cannot read ${name}: ${error.message}`);
    }
  });
}

// Runs the pieces through the add-on on this thread, or through workers,
// and hands the results back in the order the pieces came.
class Masker {
  constructor({ jobs, configText, formatOptions, strict }) {
    this.strict = strict;
    this.workers = [];
    this.pending = new Map();
    this.nextId = 0;
    if (jobs === 1) {
      this.format = require('../record').recordFormat(formatOptions);
      return;
    }
    for (let i = 0; i < jobs; i++) {
      const worker = new Worker(require.resolve('./mask-worker.js'), { workerData: { configText, formatOptions } });
      worker.on('message', ({ id, done, output }) => {
        const { resolve } = this.pending.get(id);
        this.pending.delete(id);
        resolve({ ...done, output: Buffer.from(output) });
      });
      worker.on('error', (error) => {
        for (const { reject } of this.pending.values()) reject(error);
        this.pending.clear();
      });
      this.workers.push(worker);
    }
  }

  get inFlightLimit() {
    return Math.max(1, this.workers.length * 2);
  }

  // A promise of the piece's result.
  mask(bytes, firstLine) {
    if (this.format !== undefined) return Promise.resolve(this.format.serializeLines(bytes, firstLine, this.strict));
    const id = this.nextId++;
    const worker = this.workers[id % this.workers.length];
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      // A copy the worker takes over; `bytes` may share a pool.
      const copy = new Uint8Array(bytes);
      worker.postMessage({ id, bytes: copy, firstLine, strict: this.strict }, [copy.buffer]);
    });
  }

  close() {
    return Promise.all(this.workers.map((worker) => worker.terminate()));
  }
}

class Progress {
  constructor(inputs, stream) {
    this.stream = stream;
    this.enabled = Boolean(stream.isTTY);
    this.total = inputs.reduce((sum, input) => sum + input.size, 0);
    this.read = 0;
    this.lines = 0;
    this.start = Date.now();
    this.shown = 0;
  }

  update(force = false) {
    if (!this.enabled) return;
    const now = Date.now();
    if (!force && now - this.shown < 200) return;
    this.shown = now;
    const seconds = Math.max((now - this.start) / 1000, 0.001);
    const rate = this.read / seconds;
    let text = `\r${(this.read / 1e6).toFixed(1)} MB, ${this.lines} lines, ${(rate / 1e6).toFixed(1)} MB/s`;
    if (this.total > 0 && rate > 0) {
      text += `, ${Math.max(0, Math.ceil((this.total - this.read) / rate))} s left`;
    }
    this.stream.write(`${text}\x1b[K`);
  }

  finish() {
    if (this.enabled) this.stream.write('\r\x1b[K');
  }
}

function writeOut(buffer) {
  if (buffer.length === 0 || process.stdout.write(buffer)) return undefined;
  return new Promise((resolve) => process.stdout.once('drain', resolve));
}

// Pieces of whole lines from one input: the text up to the last line
// break of what has been read, the rest kept for the next piece.
async function* piecesOf(input, progress) {
  const raw = fs.createReadStream(null, { fd: input.fd, highWaterMark: PIECE_BYTES, autoClose: true });
  raw.on('data', (chunk) => {
    progress.read += chunk.length;
  });
  const source = input.gzip ? raw.pipe(zlib.createGunzip()) : raw;
  if (input.gzip) raw.on('error', (error) => source.destroy(error));
  let tail = Buffer.alloc(0);
  let first = true;
  try {
    for await (let chunk of source) {
      // A byte order mark at the start of a file is no part of its first line.
      if (first && chunk.length >= 3 && chunk[0] === 0xef && chunk[1] === 0xbb && chunk[2] === 0xbf) {
        chunk = chunk.subarray(3);
      }
      first = false;
      const data = tail.length === 0 ? chunk : Buffer.concat([tail, chunk]);
      const last = data.lastIndexOf(10);
      if (last === -1) {
        tail = data;
        continue;
      }
      tail = data.subarray(last + 1);
      yield data.subarray(0, last + 1);
    }
  } catch (error) {
    const what = input.gzip && error.code && error.code.startsWith('Z_') ? 'is not a valid gzip file' : 'cannot be read';
    throw new InputError(`${input.name} ${what}: ${error.message}`);
  }
  if (tail.length > 0) yield tail;
}

async function maskInputs(inputs, masker, progress) {
  const summary = { unparsed: 0, timeReplaced: 0, stoppedAt: null, perInput: [] };
  for (const input of inputs) {
    let firstLine = 1;
    let unparsed = 0;
    const queue = [];
    // Writes finished pieces in order; false once --strict stopped the run.
    const drain = async (keep) => {
      while (queue.length > keep) {
        const done = await queue.shift();
        await writeOut(done.output);
        unparsed += done.unparsed;
        summary.timeReplaced += done.timeReplaced;
        progress.lines += done.lines;
        progress.update();
        if (done.stoppedAtLine !== 0) {
          summary.stoppedAt = { name: input.name, line: done.stoppedAtLine };
          return false;
        }
      }
      return true;
    };
    for await (const piece of piecesOf(input, progress)) {
      const lines = countLines(piece);
      queue.push(masker.mask(piece, firstLine));
      firstLine += lines;
      if (!(await drain(masker.inFlightLimit - 1))) break;
    }
    const finished = await drain(0);
    summary.unparsed += unparsed;
    if (unparsed > 0) summary.perInput.push(`${input.name}: ${unparsed}`);
    if (!finished || summary.stoppedAt) break;
  }
  return summary;
}

function countLines(piece) {
  let count = 0;
  for (let at = piece.indexOf(10); at !== -1; at = piece.indexOf(10, at + 1)) count++;
  return piece.length > 0 && piece[piece.length - 1] !== 10 ? count + 1 : count;
}

async function main(argv) {
  let options;
  try {
    options = readOptions(argv);
  } catch (error) {
    process.stderr.write(`kirvane-mask: ${error.message}\n${USAGE}`);
    return 2;
  }
  if (options.help) {
    process.stdout.write(USAGE);
    return 0;
  }
  let masker;
  let progress;
  try {
    const configText = installConfig(options.configFile);
    const inputs = openInputs(options.files);
    progress = new Progress(inputs, process.stderr);
    masker = new Masker({ ...options, configText });
    const summary = await maskInputs(inputs, masker, progress);
    progress.finish();
    if (summary.unparsed > 0) {
      process.stderr.write(
        `kirvane-mask: ${summary.unparsed} lines were not JSON objects and were written as "unparsed line" records` +
          ` (${summary.perInput.join(', ')})\n`,
      );
    }
    if (summary.stoppedAt) {
      process.stderr.write(
        `kirvane-mask: ${summary.stoppedAt.name} line ${summary.stoppedAt.line} is not a JSON object; stopped (--strict)\n`,
      );
      return 1;
    }
    return 0;
  } catch (error) {
    progress?.finish();
    if (!(error instanceof InputError)) throw error;
    process.stderr.write(`kirvane-mask: ${error.message}\n`);
    return 2;
  } finally {
    if (masker) await masker.close();
  }
}

// A reader that stops early (`| head`) closes the pipe: the run ends
// quietly, as it does for other filters. Any other failure to write is an
// error of its own.
process.stdout.on('error', (error) => {
  if (error.code === 'EPIPE') process.exit(0);
  process.stderr.write(`kirvane-mask: cannot write to standard output: ${error.message}\n`);
  process.exit(2);
});

main(process.argv.slice(2)).then((status) => {
  process.exitCode = status;
});
