'use strict';
// kirvane-mask: masked lines in input order from files, gzip files and
// standard input; lines that are no JSON object never copied; the same
// output on any number of jobs; the exit statuses.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawnSync } = require('node:child_process');
const { packageRoot } = require('./support/child');

const cli = path.join(packageRoot, 'bin', 'kirvane-mask.js');
const fixtures = path.join(__dirname, 'fixtures');
const config = path.join(fixtures, 'mask-config.json');
const secrets = path.join(fixtures, 'secrets.jsonl');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kirvane-mask-'));

function run(args, input) {
  const child = spawnSync(process.execPath, [cli, ...args], { input, encoding: 'utf8', maxBuffer: 1 << 28 });
  return { status: child.status, stdout: child.stdout, stderr: child.stderr };
}

// Lines written for lines that are no record carry the time of processing.
function withoutNow(text) {
  return text.replace(/("message":"unparsed line".*"timestamp":)"[^"]*"/g, '$1"<now>"');
}

const expected = fs.readFileSync(path.join(fixtures, 'secrets.masked.jsonl'), 'utf8');

test('a file, standard input and a gzip file give the same masked lines', () => {
  const gzipped = path.join(tmp, 'secrets.jsonl.gz');
  fs.writeFileSync(gzipped, zlib.gzipSync(fs.readFileSync(secrets)));
  const runs = {
    file: run(['--config', config, secrets]),
    stdin: run(['--config', config], fs.readFileSync(secrets)),
    dash: run(['--config', config, '-'], fs.readFileSync(secrets)),
    byteOrderMark: run(['--config', config], Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), fs.readFileSync(secrets)])),
    gzip: run(['--config', config, gzipped]),
  };
  for (const [name, result] of Object.entries(runs)) {
    assert.equal(result.status, 0, `${name}: ${result.stderr}`);
    assert.equal(withoutNow(result.stdout), expected, name);
    assert.match(result.stderr, /4 lines were not JSON objects/, name);
  }
  assert.doesNotMatch(runs.file.stdout, /hunter2|4111111111111111|abc|\\u001b\[1m/);
});

test('several files follow one another, and the options reach every line', () => {
  const result = run(['--config', config, '--service', 'batch', '--redact-message', secrets, secrets]);
  assert.equal(result.status, 0, result.stderr);
  const lines = result.stdout.trimEnd().split('\n').map((line) => JSON.parse(line));
  assert.equal(lines.length, 16);
  assert.equal(lines[1].message, 'red alert');
  assert.equal(lines[4].message, 'token [REDACTED]');
  assert.equal(lines[4].service, 'billing');
  assert.equal(lines[0].service, 'batch');
  assert.deepEqual(lines.filter((line) => line.message === 'unparsed line').map((line) => line.line), [3, 5, 7, 9, 3, 5, 7, 9]);
});

test('--jobs 4 writes exactly what --jobs 1 writes', () => {
  // Several pieces of a megabyte, with lines that are no record among them.
  const lines = [];
  for (let i = 0; i < 30000; i++) {
    lines.push(
      i % 997 === 0
        ? `broken ${i} password=p${i}`
        : JSON.stringify({ level: 30, time: 1700000000000 + i, msg: `entry ${i}`, password: `p${i}`, n: i, pad: 'x'.repeat(i % 50) }),
    );
  }
  const big = path.join(tmp, 'big.jsonl');
  fs.writeFileSync(big, `${lines.join('\n')}\n`);
  const one = run(['--config', config, '--jobs', '1', big, secrets]);
  const four = run(['--config', config, '--jobs', '4', big, secrets]);
  assert.equal(one.status, 0, one.stderr);
  assert.equal(four.status, 0, four.stderr);
  assert.equal(withoutNow(four.stdout), withoutNow(one.stdout));
  assert.equal(one.stdout.split('\n').length, 30000 + 8 + 1);
  assert.doesNotMatch(one.stdout, /"p\d+"/);
});

test('exit statuses: --strict stops at the first line that is no record; bad inputs and configurations give 2', () => {
  const strict = run(['--config', config, '--strict', secrets]);
  assert.equal(strict.status, 1);
  assert.equal(withoutNow(strict.stdout), expected.split('\n').slice(0, 2).join('\n') + '\n');
  assert.match(strict.stderr, /secrets\.jsonl line 3 is not a JSON object/);

  const corrupt = path.join(tmp, 'corrupt.jsonl.gz');
  const gzipped = zlib.gzipSync(fs.readFileSync(secrets));
  fs.writeFileSync(corrupt, Buffer.concat([gzipped.subarray(0, 20), Buffer.from('not deflate at all')]));
  const rejected = path.join(tmp, 'rejected.json');
  fs.writeFileSync(rejected, '{"maxDepth":-1}');
  const unknownKey = path.join(tmp, 'unknown.json');
  fs.writeFileSync(unknownKey, '{"sensitiveField":["password"]}');
  const cases = [
    [['--config', rejected, secrets], /rejected: maxDepth at byte 12: a negative number/],
    [['--config', unknownKey, secrets], /sensitiveField at byte 1 \(did you mean sensitiveFields\?\)/],
    [['--config', path.join(tmp, 'absent.json'), secrets], /cannot read the configuration/],
    [['--config', config, path.join(tmp, 'absent.jsonl')], /cannot read .*absent\.jsonl/],
    [['--config', config, tmp], /cannot read .*is a directory/],
    [['--config', config, corrupt], /corrupt\.jsonl\.gz is not a valid gzip file/],
    [[secrets], /--config is required/],
    [['--config', config, '--jobs', '0'], /--jobs takes a whole number/],
    [['--config', config, '--bogus'], /Unknown option '--bogus'/],
  ];
  for (const [args, message] of cases) {
    const result = run(args, '');
    assert.equal(result.status, 2, `${args.join(' ')}: ${result.stderr}`);
    assert.match(result.stderr, message);
  }
});

test('progress goes to standard error on a terminal only', (t) => {
  const plain = run(['--config', config, secrets]);
  assert.doesNotMatch(plain.stderr, /MB\/s/);
  // `script` gives the command a terminal of its own.
  const probe = spawnSync('script', ['--version'], { encoding: 'utf8' });
  if (probe.error) {
    t.skip('script(1) is not installed, so no terminal can be given to the command');
    return;
  }
  const command = [process.execPath, cli, '--config', config, secrets].map((arg) => `'${arg}'`).join(' ');
  const onTerminal = spawnSync('script', ['-qec', `${command} > /dev/null`, '/dev/null'], { encoding: 'utf8' });
  assert.equal(onTerminal.status, 0, onTerminal.stderr);
  assert.match(onTerminal.stdout, /\r[\d.]+ MB, \d+ lines, [\d.]+ MB\/s, \d+ s left/);
});

test('a reader that stops early ends the run quietly', async () => {
  const { spawn } = require('node:child_process');
  const many = path.join(tmp, 'many.jsonl');
  fs.writeFileSync(many, `${JSON.stringify({ msg: 'x'.repeat(200), password: 'p' })}\n`.repeat(50000));
  const child = spawn(process.execPath, [cli, '--config', config, many], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  child.stdout.once('data', () => child.stdout.destroy());
  const status = await new Promise((resolve) => child.on('close', resolve));
  assert.equal(status, 0);
  assert.equal(stderr, '');
});
