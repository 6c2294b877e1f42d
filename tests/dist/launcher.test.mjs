// The npm launcher (packaging/npm/orvane-mcp): which package it picks for
// every platform Node.js knows, the one line where there is none, and that
// arguments, environment, exit status and signals pass through it. Needs no
// build: the server is stood in for by small shell scripts.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import {
  chmodSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, symlinkSync,
  writeFileSync,
} from 'node:fs';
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

// The environment of the tests' user, less a binary of their own.
const userEnv = { ...process.env };
delete userEnv.ORVANE_MCP_BINARY;

const scratch = mkdtempSync(join(tmpdir(), 'orvane-launcher-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// Runs the launcher as if on another platform: process.platform and
// process.arch are replaced before it starts.
function launchAs(platform, arch, env = {}, launcher = join(launcherDir, 'bin/orvane-mcp.js')) {
  const preload = join(scratch, `as-${platform}-${arch}.cjs`);
  writeFileSync(preload, `Object.defineProperty(process, 'platform', { value: '${platform}' });\n` +
    `Object.defineProperty(process, 'arch', { value: '${arch}' });\n`);
  return spawnSync(process.execPath, ['--require', preload, launcher],
    { encoding: 'utf8', env: { ...userEnv, ...env } });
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

test('ORVANE_MCP_BINARY: the user\'s own binary, on any platform, installed package or not',
  { skip: process.platform === 'win32' }, () => {
  const own = join(scratch, 'own-build');
  writeFileSync(own, '#!/bin/sh\necho "own $1"\n');
  chmodSync(own, 0o755);
  for (const [platform, arch] of [['darwin', 'arm64'], ['linux', 'arm64'], ['freebsd', 'x64']]) {
    const run = launchAs(platform, arch, { ORVANE_MCP_BINARY: own });
    assert.equal(run.stderr, '', `${platform}-${arch}`);
    assert.equal(run.stdout, 'own \n', `${platform}-${arch}`);
    assert.equal(run.status, 0);
  }
});

// An installed launcher beside a platform package whose "server" is made by
// `place(path)`.
function installWith(place) {
  const root = mkdtempSync(join(scratch, 'prefix-'));
  const modules = join(root, 'node_modules');
  cpSync(launcherDir, join(modules, 'orvane-mcp'), { recursive: true });
  const build = buildFor(process.platform, process.arch);
  const server = join(modules, build.package, build.file);
  mkdirSync(join(server, '..'), { recursive: true });
  writeFileSync(join(modules, build.package, 'package.json'), `{"name":"${build.package}"}\n`);
  place(server);
  return { launcher: join(modules, 'orvane-mcp/bin/orvane-mcp.js'), server };
}

// The same with a shell script as the server.
function install(script) {
  return installWith((server) => {
    writeFileSync(server, `#!/bin/sh\n${script}\n`);
    chmodSync(server, 0o755);
  }).launcher;
}

const posixBuild = process.platform !== 'win32' && buildFor(process.platform, process.arch);

test('arguments, environment, streams and the exit status pass through', { skip: !posixBuild }, () => {
  const launcher = install('printf "%s|" "$@"; printf "%s|%s" "$ORVANE_PROBE" "$MCP_BANNER"; ' +
    'cat >&2; exit 7');
  const run = (env) => spawnSync(process.execPath, [launcher, 'a b', '', '--check'], {
    input: 'from stdin',
    env: { ...userEnv, ORVANE_PROBE: 'é=1', ...env },
    encoding: 'utf8',
  });
  const plain = run({});
  assert.equal(plain.status, 7);
  // Hosts want only MCP messages on standard output: the banner goes to
  // standard error unless the user chose.
  assert.equal(plain.stdout, 'a b||--check|é=1|stderr');
  assert.equal(plain.stderr, 'from stdin');
  assert.equal(run({ MCP_BANNER: 'stdout' }).stdout, 'a b||--check|é=1|stdout');
});

test('a server ended by a signal: the launcher ends by it too, or with 128 + N where Node ' +
  'cannot die of it', { skip: !posixBuild }, () => {
  const cases = [
    { signal: 'TERM', want: { status: null, signal: 'SIGTERM' } },
    { signal: 'HUP', want: { status: null, signal: 'SIGHUP' } },
    { signal: 'KILL', want: { status: null, signal: 'SIGKILL' } },
    // Node ignores SIGPIPE and keeps SIGUSR1 for its inspector.
    { signal: 'PIPE', want: { status: 128 + 13, signal: null } },
    { signal: 'USR1', want: { status: 128 + 10, signal: null } },
  ];
  for (const { signal, want } of cases) {
    const run = spawnSync(process.execPath, [install(`kill -${signal} $$`)],
      { encoding: 'utf8', env: userEnv });
    assert.deepEqual({ status: run.status, signal: run.signal }, want, `SIG${signal}: ${run.stderr}`);
    assert.equal(run.stderr, '', `SIG${signal}`);
  }
});

test('a file that is not a program in place of the binary: "cannot start" and why, no shell ' +
  'runs it', { skip: !posixBuild }, () => {
  const marker = join(scratch, 'ran-by-a-shell');
  const cases = [
    {
      what: 'a text file of mode 755',
      place: (path) => {
        writeFileSync(path, `touch ${marker}\n`);
        chmodSync(path, 0o755);
      },
      why: 'it is not a program \\(neither an ELF binary nor a script starting with #!\\)',
    },
    { what: 'a directory', place: (path) => mkdirSync(path), why: 'it is a directory' },
    {
      what: 'a broken link',
      place: (path) => symlinkSync('orvane-mcp.gone', path),
      why: 'it is a link to orvane-mcp.gone, which does not exist',
    },
    {
      what: 'a program without its executable bits',
      place: (path) => writeFileSync(path, `#!/bin/sh\ntouch ${marker}\n`),
      why: 'it is not executable \\(chmod \\+x\\)',
    },
  ];
  for (const { what, place, why } of cases) {
    const { launcher, server } = installWith(place);
    const run = spawnSync(process.execPath, [launcher], { encoding: 'utf8', env: userEnv });
    assert.equal(run.status, 1, what);
    assert.equal(run.stdout, '', what);
    assert.match(run.stderr, new RegExp(`^orvane-mcp: cannot start ${server}: ${why}\\n$`), what);
    assert.equal(existsSync(marker), false, `${what} was run`);
  }
});
test('SIGTERM and SIGINT sent to the launcher reach the server', { skip: !posixBuild, timeout: 60000 }, async () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    const launcher = install(`trap 'echo got ${signal}; exit 0' ${signal.slice(3)}; echo ready; ` +
      // Bounded, so that a signal lost on the way cannot keep the pipe
      // (and this test file) open for ever.
      'i=0; while [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; exit 3');
    const child = spawn(process.execPath, [launcher], {
      stdio: ['ignore', 'pipe', 'inherit'], env: userEnv,
    });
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

// The Node.js versions the package supports that this machine has: its own
// and the builds pinned by packaging/package.json (x64 Linux only).
const nodes = [process.execPath, ...['18', '22', '24'].map((major) =>
  fileURLToPath(new URL(`../../packaging/node_modules/node-${major}/bin/node`, import.meta.url)))]
  .filter((path) => existsSync(path));

test('every Node.js version at hand: the install step puts the binary in the launcher\'s place; ' +
  'the launcher starts it with the same environment, by execve where Node.js has it',
{ skip: !posixBuild }, (t) => {
  for (const node of nodes) {
    const version = spawnSync(node, ['--version'], { encoding: 'utf8' }).stdout.trim();
    t.diagnostic(`Node.js ${version}`);
    const execve = spawnSync(node, ['-p', 'typeof process.execve'], { encoding: 'utf8' })
      .stdout.trim() === 'function';
    // The server says its own pid and what the launcher told it.
    const { launcher, server } = installWith((path) => {
      writeFileSync(path, '#!/bin/sh\necho "$$ ${MCP_BANNER} ${ORVANE_MCP_LAUNCHER_PID:-none}"\n');
      chmodSync(path, 0o755);
    });
    const started = spawnSync(node, [launcher], { encoding: 'utf8', env: userEnv });
    assert.equal(started.status, 0, `${version}: ${started.stderr}`);
    const [pid, banner, relay] = started.stdout.trim().split(' ');
    assert.equal(banner, 'stderr', version);
    if (execve) {
      // The launcher became the server: one process, nothing to relay.
      assert.equal(Number(pid), started.pid, version);
      assert.equal(relay, 'none', version);
    } else {
      assert.notEqual(Number(pid), started.pid, version);
      assert.equal(Number(relay), started.pid, version);
    }

    const step = join(launcher, '../../lib/install.js');
    const npm = { ...userEnv, npm_config_user_agent: `npm/11.0.0 node/${version} linux x64` };
    const kept = spawnSync(node, [step],
      { encoding: 'utf8', env: { ...npm, npm_config_user_agent: 'pnpm/9.0.0' } });
    assert.match(kept.stderr, /keeping the Node\.js launcher \(not installed by npm\)/, version);
    assert.match(readFileSync(launcher, 'utf8'), /^#!\/usr\/bin\/env node/, version);
    const replaced = spawnSync(node, [step], { encoding: 'utf8', env: npm });
    assert.equal(replaced.status, 0, `${version}: ${replaced.stderr}`);
    assert.equal(replaced.stderr, '', version);
    assert.equal(readFileSync(launcher, 'utf8'), readFileSync(server, 'utf8'), version);
    assert.ok(statSync(launcher).mode & 0o100, version);
  }
});
