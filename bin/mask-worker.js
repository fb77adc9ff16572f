'use strict';
// A worker of kirvane-mask --jobs: installs the same configuration, makes
// the same record format, and turns each piece of whole lines it is sent
// into our lines.
const { parentPort, workerData } = require('node:worker_threads');
const { configure } = require('../config');
const { recordFormat } = require('../record');

configure(workerData.configText);
const format = recordFormat(workerData.formatOptions);

parentPort.on('message', ({ id, bytes, firstLine, strict }) => {
  const done = format.serializeLines(Buffer.from(bytes), firstLine, strict);
  const output = done.output;
  parentPort.postMessage({ id, done: { ...done, output: undefined }, output }, [output.buffer]);
});
