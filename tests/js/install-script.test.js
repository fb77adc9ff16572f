'use strict';
// The install script of an installed copy: it keeps a binary that loads,
// never leaves a build/ that does not, and says what a failed compile needs.
// Runs on copies of the package's JavaScript with the add-on built here as
// their prebuilt binary; no case compiles anything.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const nodeGypBuild = require('node-gyp-build');
const { packageRoot } = require('./support/child');

const platform = `${process.platform}-${process.arch}`;

function installedCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kirvane-install-'));
  for (const file of ['package.json', 'index.js', 'binary.js']) {
    fs.copyFileSync(path.join(packageRoot, file), path.join(dir, file));
  }
  fs.cpSync(path.join(packageRoot, 'scripts'), path.join(dir, 'scripts'), { recursive: true });
  fs.symlinkSync(path.join(packageRoot, 'node_modules'), path.join(dir, 'node_modules'), 'dir');
  fs.mkdirSync(path.join(dir, 'prebuilds', platform), { recursive: true });
  fs.copyFileSync(
    nodeGypBuild.resolve(packageRoot),
    path.join(dir, 'prebuilds', platform, 'kirvane-native.napi.node'),
  );
  return dir;
}

// Runs the copy's install script with `env` added and, when given, a PATH
// that holds node alone (so no CMake can be found).
function install(dir, { env = {}, nodeOnlyPath = false } = {}) {
  const childEnv = { ...process.env, ...env };
  if (nodeOnlyPath) {
    const bin = path.join(dir, 'node-only-bin');
    fs.mkdirSync(bin);
    fs.symlinkSync(process.execPath, path.join(bin, 'node'));
    childEnv.PATH = bin;
  }
  return spawnSync(process.execPath, [path.join(dir, 'scripts', 'install.js')], {
    cwd: dir,
    env: childEnv,
    encoding: 'utf8',
  });
}

function inCopy(body) {
  const dir = installedCopy();
  try {
    body(dir);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('a loading prebuilt binary is kept and nothing is compiled', () => {
  inCopy((dir) => {
    const result = install(dir, { nodeOnlyPath: true });
    assert.equal(result.status, 0, result.stderr);
    assert.match(result.stdout, new RegExp(`using prebuilds/${platform}/kirvane-native\\.napi\\.node`));
    assert.equal(fs.existsSync(path.join(dir, 'build')), false);
  });
});

test('a build/ whose binary does not load is removed, so the prebuilt one loads', () => {
  inCopy((dir) => {
    fs.mkdirSync(path.join(dir, 'build', 'Release'), { recursive: true });
    fs.writeFileSync(path.join(dir, 'build', 'Release', 'kirvane_native.node'), 'stale');
    const result = install(dir, { nodeOnlyPath: true });
    assert.equal(result.status, 0, result.stderr);
    assert.match(result.stdout, /removing build\/, whose binary does not load/);
    assert.equal(fs.existsSync(path.join(dir, 'build')), false);
    const probe = spawnSync(process.execPath, ['-e', `console.log(require(${JSON.stringify(dir)}).ping())`], {
      encoding: 'utf8',
    });
    assert.equal(probe.stdout.trim(), 'pong', probe.stderr);
  });
});

test('a compile that fails leaves no build/ and says what it needs', () => {
  inCopy((dir) => {
    // Asked to compile where no CMake can be found, over a build/ of before.
    fs.mkdirSync(path.join(dir, 'build', 'Release'), { recursive: true });
    const result = install(dir, { env: { npm_config_build_from_source: 'true' }, nodeOnlyPath: true });
    assert.notEqual(result.status, 0);
    assert.equal(fs.existsSync(path.join(dir, 'build')), false);
    assert.match(
      result.stderr,
      /could not build the native add-on: the compile failed \(output above\)\nCompiling needs CMake 3\.20 or later and a C\+\+20 compiler \(Debian, Ubuntu: apt-get install cmake g\+\+\); then run:\n {2}npm_config_build_from_source=true npm rebuild kirvane-native/,
    );
  });
});
