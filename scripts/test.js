'use strict';
// npm test: build what is missing, then run the C++ suites through CTest and
// the JavaScript suites through node's own test runner.
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const fs = require('node:fs');

const { packageRoot: root, exitUnlessSourceCheckout } = require('./source_checkout');
const { cmakeJsCompile } = require('./cmake_js');

exitUnlessSourceCheckout('npm test');

const buildDir = path.join(root, 'build');

function run(command, args, options = {}) {
  console.log(`> ${command} ${args.join(' ')}`);
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit', ...options });
  if (result.error) throw result.error;
  return result.status === null ? 1 : result.status;
}

if (!cmakeJsCompile()) process.exit(1);

if (!fs.existsSync(path.join(root, '..', 'shared'))) {
  console.log('note: ../shared is absent; conformance suites will be skipped');
}

const jobs = String(Math.max(2, require('node:os').availableParallelism?.() ?? 2));
const ctest = run('ctest', ['--test-dir', buildDir, '--output-on-failure', '-j', jobs]);

const jsTests = fs
  .readdirSync(path.join(root, 'tests', 'js'))
  .filter((name) => name.endsWith('.test.js'))
  .map((name) => path.join('tests', 'js', name));
const node = jsTests.length === 0 ? 0 : run(process.execPath, ['--test', ...jsTests]);

process.exit(ctest !== 0 || node !== 0 ? 1 : 0);
