'use strict';
// Inputs chosen to hurt: entries too large for memory, huge typed arrays,
// patched built-ins, secrets in arguments of the wrong type. Each call must
// end in a line or in one JavaScript Error, never in a crashed process, and
// the process must stay usable afterwards.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { spawnSync } = require('node:child_process');
const { inChild, lineOf, packageRoot } = require('./support/child');

// Runs `body(addon)` after installing `config` in a child whose address
// space is limited to what a fresh process with the add-on loaded takes
// plus `headroomMb`, and returns what it returned.
function inChildWithMemoryLimit(config, headroomMb, body) {
  const script = `
    const addon = require(${JSON.stringify(packageRoot)});
    if (addon.configureNative(${JSON.stringify(config)}) !== true) throw new Error('configuration rejected');
    process.stdout.write(JSON.stringify((${body.toString()})(addon)));`;
  const probe = spawnSync(process.execPath, ['-e', `require(${JSON.stringify(packageRoot)});
    process.stdout.write(require('fs').readFileSync('/proc/self/status', 'utf8').match(/VmSize:\\s*(\\d+)/)[1]);`],
  { encoding: 'utf8' });
  assert.equal(probe.status, 0, probe.stderr);
  const limitKb = Number(probe.stdout) + headroomMb * 1024;
  const child = spawnSync('/bin/sh', ['-c', 'ulimit -v "$1" && exec "$2" -e "$3"', 'sh', String(limitKb), process.execPath, script],
    { encoding: 'utf8', maxBuffer: 1 << 26 });
  assert.equal(child.status, 0, `child process failed (${child.status}, ${child.signal}):\n${child.stderr}`);
  return JSON.parse(child.stdout);
}

const hasProcStatus = fs.existsSync('/proc/self/status');

test('an entry too large for memory throws one GenericFailure and the next call works', { skip: !hasProcStatus && 'needs /proc' }, () => {
  const config = JSON.stringify({
    maxDepth: 10,
    maskingRules: [
      // 10^5 mask bytes per hidden character: 10^11 bytes for a 1 MB card,
      // refused before anything is built.
      { pattern: '^card$', spec: { maskChar: 'x'.repeat(1e5) } },
      // 100 bytes per character: 500 MB for a 5 MB value, which the
      // allocator cannot give under the limit.
      { pattern: '^big$', spec: { maskChar: 'y'.repeat(100) } },
    ],
  });
  const out = inChildWithMemoryLimit(config, 256, (addon) => {
    const outcome = (call) => {
      try {
        const result = call();
        return typeof result === 'string' ? result : result.masked;
      } catch (error) {
        return { error: error instanceof Error, code: error.code, message: error.message };
      }
    };
    const card = { card: 'a'.repeat(1e6) };
    const big = { big: 'a'.repeat(5e6) };
    const calls = (metadata) => [
      () => addon.fastSerialize('info', 'm', 0, 's', metadata),
      () => addon.fastSerializeFromJson('info', 'm', 0, 's', JSON.stringify(metadata)),
      () => addon.fastSerializeFromJsonDual('info', 'm', 0, 's', JSON.stringify(metadata)),
    ];
    return {
      failed: [...calls(card), ...calls(big)].map(outcome),
      after: calls({ card: 'ab', big: 'c' }).map(outcome),
    };
  });
  const tooLarge = {
    error: true,
    code: 'GenericFailure',
    message: 'Failed to serialize the log entry: it is too large for the memory available',
  };
  assert.deepEqual(out.failed, Array(6).fill(tooLarge));
  const line = lineOf({ big: JSON.stringify('y'.repeat(100)), card: JSON.stringify('x'.repeat(2e5)) });
  assert.deepEqual(out.after, [line, line, line]);
});

test('patching Set after the module loaded changes nothing the walk sees', () => {
  const out = inChild('{"maxDepth":100}', (addon) => {
    // A chain 40 objects deep (beyond the few the walk scans) whose last
    // link points back to the root, beside a branch that refers to an
    // object of the first branch once that one's walk has ended.
    const root = { name: 'root' };
    let node = root;
    for (let i = 0; i < 40; i++) node = node.next = { i };
    node.back = root;
    root.later = { again: root.next.next };
    const line = () => addon.fastSerialize('info', 'm', 0, 's', { root });
    const before = line();
    Set.prototype.has = () => false;
    Set.prototype.add = () => { throw new Error('patched add'); };
    Set.prototype.delete = () => { throw new Error('patched delete'); };
    globalThis.Set = function Set() { throw new Error('patched Set'); };
    return { before, after: line(), circular: before.includes('"back":"[Circular]"') };
  });
  assert.equal(out.circular, true);
  assert.equal(out.after, out.before);
});
