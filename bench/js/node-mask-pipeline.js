'use strict';
// The peer of kirvane-mask: what a Node.js user would write to mask a
// JSON-lines file: readline, JSON.parse, hand-written masking of the whole
// configuration (the shared suite's careful JavaScript walk, which writes
// the JSON text itself), to standard output.
//   node node-mask-pipeline.js CONFIG FILE
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');

const [configFile, inputFile] = process.argv.slice(2);
const { createSerializer } = require(path.join(__dirname, '..', '..', '..', 'shared', 'bench', 'jsmask.js'));
const masker = createSerializer(fs.readFileSync(configFile, 'utf8'));
const LABELS = { 10: 'trace', 20: 'debug', 30: 'info', 40: 'warn', 50: 'error', 60: 'fatal' };

async function main() {
  const lines = readline.createInterface({ input: fs.createReadStream(inputFile), crlfDelay: Infinity });
  let out = '';
  for await (const line of lines) {
    if (line.trim() === '') continue;
    let record;
    try {
      record = JSON.parse(line);
    } catch {
      record = null;
    }
    if (record === null || typeof record !== 'object' || Array.isArray(record)) {
      out += `${masker.serialize('warn', 'unparsed line', Date.now(), 'unknown', { text: line })}\n`;
    } else {
      const { level, msg, time, ...metadata } = record;
      out += `${masker.serialize(LABELS[level] ?? String(level), msg ?? '', time ?? Date.now(), 'unknown', metadata)}\n`;
    }
    if (out.length > 1 << 20) {
      if (!process.stdout.write(out)) await new Promise((resolve) => process.stdout.once('drain', resolve));
      out = '';
    }
  }
  process.stdout.write(out);
}

main();
