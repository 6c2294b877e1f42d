// The npm launcher (packaging/npm/orvane-mcp): which package it picks for
// every platform Node.js knows, the one line where there is none, and that
// arguments, environment, exit status and signals pass through it. Needs no
// build: the server is stood in for by small shell scripts.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { chmodSync, cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { platforms } from '../../packaging/assemble.mjs';

const require = createRequire(import.meta.url);
const launcherDir = fileURLToPath(new URL('../../packaging/npm/orvane-mcp', import.meta.url));
const { buildFor } = require(join(launcherDir, 'lib/platform.js'));

// Every value of process.platform and process.arch in Node.js' documentation.
const allPlatforms = ['aix', 'android', 'cygwin', 'darwin', 'freebsd', 'haiku', 'linux',
  'netbsd', 'openbsd', 'sunos', 'win32'];
const allArchs = ['arm', 'arm64', 'ia32', 'loong64', 'mips', 'mipsel', 'ppc', 'ppc64',
  'riscv64', 's390', 's390x', 'x64'];
const supported = {
  'linux-x64': { package: 'orvane-mcp-linux-x64', file: 'bin/orvane-mcp' },
  'linux-arm64': { package: 'orvane-mcp-linux-arm64', file: 'bin/orvane-mcp' },
  'win32-x64': { package: 'orvane-mcp-win32-x64', file: 'bin/orvane-mcp.exe' },
};

test('every platform and architecture pair: three builds, nothing for the rest', () => {
  for (const platform of allPlatforms) {
    for (const arch of allArchs) {
      const key = `${platform}-${arch}`;
      assert.deepEqual(buildFor(platform, arch), supported[key] ?? null, key);
    }
  }
});

test('the launcher names exactly the packages the release builds, for their os and cpu', () => {
  const manifest = require(join(launcherDir, 'package.json'));
  assert.deepEqual(Object.keys(manifest.optionalDependencies).sort(),
    platforms.map((p) => `orvane-mcp-${p.name}`).sort());
  for (const p of platforms) {
    assert.deepEqual(buildFor(p.os, p.cpu), { package: `orvane-mcp-${p.name}`, file: `bin/${p.file}` });
  }
});

const scratch = mkdtempSync(join(tmpdir(), 'orvane-launcher-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// Runs the launcher as if on another platform: process.platform and
// process.arch are replaced before it starts.
function launchAs(platform, arch, launcher = join(launcherDir, 'bin/orvane-mcp.js')) {
  const preload = join(scratch, `as-${platform}-${arch}.cjs`);
  writeFileSync(preload, `Object.defineProperty(process, 'platform', { value: '${platform}' });\n` +
    `Object.defineProperty(process, 'arch', { value: '${arch}' });\n`);
  return spawnSync(process.execPath, ['--require', preload, launcher], { encoding: 'utf8' });
}

test('a platform without a build: one line naming it and the source build, status 1', () => {
  for (const [platform, arch] of [['darwin', 'arm64'], ['linux', 'ia32'], ['win32', 'arm64']]) {
    const run = launchAs(platform, arch);
    assert.equal(run.status, 1);
    assert.equal(run.stdout, '');
    assert.match(run.stderr, new RegExp(`^orvane-mcp: no prebuilt server for ${platform}-${arch}; .*Build from source.*\\n$`));
  }
});

test('a supported platform whose package is missing: one line naming the package, status 1', () => {
  const run = launchAs('linux', 'arm64');
  assert.equal(run.status, 1);
  assert.match(run.stderr, /^orvane-mcp: the package orvane-mcp-linux-arm64 is not installed; [^\n]*\n$/);
});

// An installed launcher beside a platform package whose "server" is `script`.
function install(script) {
  const root = mkdtempSync(join(scratch, 'prefix-'));
  const modules = join(root, 'node_modules');
  cpSync(launcherDir, join(modules, 'orvane-mcp'), { recursive: true });
  const build = buildFor(process.platform, process.arch);
  const server = join(modules, build.package, build.file);
  mkdirSync(join(server, '..'), { recursive: true });
  writeFileSync(join(modules, build.package, 'package.json'), `{"name":"${build.package}"}\n`);
  writeFileSync(server, `#!/bin/sh\n${script}\n`);
  chmodSync(server, 0o755);
  return join(modules, 'orvane-mcp/bin/orvane-mcp.js');
}

const posixBuild = process.platform !== 'win32' && buildFor(process.platform, process.arch);

test('arguments, environment, streams and the exit status pass through', { skip: !posixBuild }, () => {
  const launcher = install('printf "%s|" "$@"; printf "%s" "$ORVANE_PROBE"; cat >&2; exit 7');
  const run = spawnSync(process.execPath, [launcher, 'a b', '', '--check'], {
    input: 'from stdin',
    env: { ...process.env, ORVANE_PROBE: 'é=1' },
    encoding: 'utf8',
  });
  assert.equal(run.status, 7);
  assert.equal(run.stdout, 'a b||--check|é=1');
  assert.equal(run.stderr, 'from stdin');
});

test('a server ended by a signal ends the launcher by the same signal', { skip: !posixBuild }, () => {
  const run = spawnSync(process.execPath, [install('kill -TERM $$')]);
  assert.equal(run.status, null);
  assert.equal(run.signal, 'SIGTERM');
});

test('SIGTERM and SIGINT sent to the launcher reach the server', { skip: !posixBuild, timeout: 60000 }, async () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    const launcher = install(`trap 'echo got ${signal}; exit 0' ${signal.slice(3)}; echo ready; ` +
      // Bounded, so that a signal lost on the way cannot keep the pipe
      // (and this test file) open for ever.
      'i=0; while [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; exit 3');
    const child = spawn(process.execPath, [launcher], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (out === 'ready\n') child.kill(signal);
    });
    // 'close', not 'exit': the server's last line may still be in the pipe
    // when the launcher has already ended.
    const [code] = await once(child, 'close');
    assert.equal(out, `ready\ngot ${signal}\n`);
    assert.equal(code, 0);
  }
});
