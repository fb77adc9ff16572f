'use strict';
// Preloaded into a benchmarked process (node -r): writes its peak resident
// memory, worker threads included, to standard error as it exits.
const fs = require('node:fs');

process.on('exit', () => {
  fs.writeSync(2, `\npeak-rss-kb ${process.resourceUsage().maxRSS}\n`);
});
