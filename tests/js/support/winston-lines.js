'use strict';
// A winston logger, for tests that run in a child, whose lines are kept as
// they are written: `lines` holds each as text, without its newline.
const { Writable } = require('node:stream');
const winston = require('winston');

function loggerKeepingLines(format, level = 'info') {
  const lines = [];
  const sink = new Writable({
    write(chunk, encoding, callback) {
      lines.push(String(chunk).trimEnd());
      callback();
    },
  });
  const logger = winston.createLogger({ level, format, transports: [new winston.transports.Stream({ stream: sink })] });
  return { logger, lines };
}

module.exports = { loggerKeepingLines };
