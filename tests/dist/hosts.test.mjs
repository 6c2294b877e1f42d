// The release artifacts of dist/ started the way hosts start them, each
// driven through a whole session by the TypeScript SDK client against the
// fake open API: `npx orvane-mcp` from the npm tarballs installed offline,
// and the MCP Bundle unpacked and started as its manifest says. Then the
// registry entry against the registry's schema and the checksums.
// Environment: ORVANE_DIST (dist/), ORVANE_MCP_BINARY (this machine's bare
// release binary), ORVANE_FAKE_OPEN_API; run by scripts/ci/dist.sh.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  mkdtempSync, readFileSync, readdirSync, readlinkSync, realpathSync, rmSync, statSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir, userInfo } from 'node:os';
import { join, sep } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { runSession } from '../interop/sdk_scenario.mjs';
import { serverSettings, signalWhileCalling, startSlowOpenApi, stopAll } from './group_session.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const dist = process.env.ORVANE_DIST;
assert.ok(dist, 'ORVANE_DIST must name the dist/ folder');
const fromInterop = createRequire(join(root, 'tests/interop/package.json'));
const fromPackaging = createRequire(join(root, 'packaging/package.json'));
const { Client } = fromInterop('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = fromInterop('@modelcontextprotocol/sdk/client/stdio.js');

const scratch = mkdtempSync(join(tmpdir(), 'orvane-dist-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
const readJson = (path) => JSON.parse(readFileSync(path, 'utf8'));
const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');
const tarballs = readdirSync(dist).filter((name) => name.endsWith('.tgz'));
const launcherTarball = tarballs.find((name) => /^orvane-mcp-\d/.test(name));
const version = launcherTarball.slice('orvane-mcp-'.length, -'.tgz'.length);

// What a host adds around the server's own variables: a search path and a
// home, and here an npm that never reaches a registry.
const hostEnv = {
  PATH: process.env.PATH,
  HOME: process.env.HOME,
  npm_config_offline: 'true',
  npm_config_cache: join(scratch, 'npm-cache'),
  npm_config_update_notifier: 'false',
};

// The launcher and this machine's platform tarball installed offline into
// a scratch prefix, as `npm install` (`global`: `npm install -g`) does.
function npmInstall(name, ...options) {
  const where = join(scratch, name);
  const platformTarball = `orvane-mcp-${process.platform}-${process.arch}-${version}.tgz`;
  // As a user's shell has it: no binary of the user's own named.
  const env = { ...process.env, ...hostEnv };
  delete env.ORVANE_MCP_BINARY;
  execFileSync('npm', ['install', ...options, '--prefix', where, '--no-audit', '--no-fund',
    '--loglevel=error', join(dist, launcherTarball), join(dist, platformTarball)], { env });
  return where;
}

let prefix;
before(() => {
  prefix = npmInstall('prefix');
});

test('npx -y orvane-mcp: a whole host session', async () => {
  await runSession({
    Client,
    StdioClientTransport,
    startAs: ({ env }) => ({
      command: 'npx', args: ['-y', 'orvane-mcp'], cwd: prefix, env: { ...hostEnv, ...env },
    }),
  });
});

test('npx -y orvane-mcp: arguments in, output and exit status out', () => {
  const npx = (...args) => spawnSync('npx', ['-y', 'orvane-mcp', ...args],
    { cwd: prefix, env: hostEnv, encoding: 'utf8' });
  const shown = npx('--version');
  assert.equal(shown.status, 0, shown.stderr);
  assert.equal(shown.stdout.split(' ')[1], version);
  const refused = npx('--no-such-option');
  assert.equal(refused.status, 2);
  assert.match(refused.stderr, /usage/i);
});

test('npx -y orvane-mcp installed without its install step: the Node.js launcher, a whole ' +
  'host session', async () => {
  const keptLauncher = npmInstall('prefix-no-scripts', '--ignore-scripts');
  const command = join(keptLauncher, 'node_modules/orvane-mcp/bin/orvane-mcp.js');
  assert.match(readFileSync(command, 'utf8'), /^#!\/usr\/bin\/env node\n/);
  await runSession({
    Client,
    StdioClientTransport,
    startAs: ({ env }) => ({
      command: 'npx', args: ['-y', 'orvane-mcp'], cwd: keptLauncher, env: { ...hostEnv, ...env },
    }),
  });
});

// Ctrl-C in a terminal reaches every process of the foreground group: npm,
// its shell, the launcher where it stayed, the server.
test('npx -y orvane-mcp, one SIGINT to its process group (Ctrl-C in a terminal): the call in ' +
  'flight is answered, with the install step and without', { skip: process.platform !== 'linux' },
async () => {
  const api = await startSlowOpenApi();
  try {
    for (const cwd of [prefix, npmInstall('prefix-no-scripts-signal', '--ignore-scripts')]) {
      const { answer, stderr } = await signalWhileCalling(api, {
        command: 'npx', args: ['-y', 'orvane-mcp'], cwd, env: { ...hostEnv, ...serverSettings(api) },
      }, 'SIGINT');
      assert.ok(answer?.result && !answer.result.isError, `${cwd}: ${JSON.stringify(answer)}\n${stderr}`);
    }
  } finally {
    api.close();
    stopAll();
  }
});

test('npm install -g: the orvane-mcp command is the native binary, with no Node.js beside it',
  { skip: process.platform !== 'linux' }, async (t) => {
    const global = npmInstall('global', '--global');
    const command = join(global, 'bin/orvane-mcp');
    const installed = join(global, 'lib/node_modules');
    t.diagnostic(execFileSync('ls', ['-l', command], { encoding: 'utf8' }).trim());
    t.diagnostic(execFileSync('ls', ['-li', realpathSync(command),
      join(installed, `orvane-mcp-linux-${process.arch}/bin/orvane-mcp`)], { encoding: 'utf8' }).trim());
    const binary = join(dist, `orvane-mcp-linux-${process.arch === 'x64' ? 'x86_64' : 'aarch64'}`);
    assert.equal(sha256(command), sha256(binary));
    let exe;
    await runSession({
      Client,
      StdioClientTransport,
      startAs: ({ env }) => ({
        command: 'orvane-mcp', env: { ...hostEnv, PATH: `${join(global, 'bin')}:${hostEnv.PATH}`, ...env },
      }),
      afterConnect: (client) => {
        exe = readlinkSync(`/proc/${client.transport.pid}/exe`);
      },
    });
    t.diagnostic(`/proc/PID/exe of the running server: ${exe}`);
    assert.equal(exe, realpathSync(command));
  });

test('every npm package: README, keywords and the fields npm and the registry show; mcpName ' +
  'is the registry entry\'s name', () => {
  const entry = readJson(join(dist, 'server.json'));
  for (const tarball of tarballs) {
    const listed = execFileSync('tar', ['-tzf', join(dist, tarball)], { encoding: 'utf8' }).split('\n');
    assert.ok(listed.includes('package/README.md'), `${tarball} has no README.md`);
    const manifest = JSON.parse(execFileSync('tar', ['-xzOf', join(dist, tarball),
      'package/package.json'], { encoding: 'utf8' }));
    for (const field of ['description', 'homepage', 'license', 'author']) {
      assert.ok(typeof manifest[field] === 'string' && manifest[field], `${tarball}: ${field}`);
    }
    assert.ok(manifest.keywords.length > 0, `${tarball}: keywords`);
    assert.match(manifest.repository.url, /^git\+https:\/\/github\.com\//, `${tarball}: repository`);
    if (tarball === launcherTarball) assert.equal(manifest.mcpName, entry.name);
  }
});

// The bundle, unpacked by the official CLI, as a host installs it.
function unpackBundle(name = 'bundle') {
  const dir = join(scratch, name);
  const mcpb = join(root, 'packaging/node_modules/@anthropic-ai/mcpb/dist/cli/cli.js');
  execFileSync(process.execPath, [mcpb, 'unpack', join(dist, 'orvane-mcp.mcpb'), dir]);
  return dir;
}

// The bundle turns the extra tools on by default.
const waitTools = ['wait_for_audio_task', 'wait_for_customised_audio', 'wait_for_customised_person',
  'wait_for_video'];

// The bundle library's own host code (getMcpConfigForManifest): the launch
// block for this platform from the manifest, the form's values and the
// system folders, or undefined when the form lacks a required value.
async function hostLaunch(dir, manifest, userConfig, home) {
  const { getMcpConfigForManifest } = await import(
    pathToFileURL(fromPackaging.resolve('@anthropic-ai/mcpb')).href);
  return getMcpConfigForManifest({
    manifest,
    extensionPath: dir,
    systemDirs: { HOME: home, DESKTOP: join(home, 'Desktop'), DOCUMENTS: join(home, 'Documents'),
      DOWNLOADS: join(home, 'Downloads') },
    userConfig,
    pathSeparator: sep,
  });
}

test('the bundle: executable bits kept, started by the bundle library\'s host code, a whole ' +
  'host session with only the four values a user must enter, or with a folder of their own',
  async () => {
    const dir = unpackBundle();
    const manifest = readJson(join(dir, 'manifest.json'));
    assert.equal(manifest.server.type, 'binary');
    assert.equal(manifest.version, version);
    for (const name of readdirSync(join(dir, 'server'))) {
      assert.ok(statSync(join(dir, 'server', name)).mode & 0o100, `server/${name} is not executable`);
    }
    assert.ok(statSync(join(dir, manifest.icon)).size > 0);
    const options = manifest.user_config;
    for (const key of ['app_secret', 'token_cache_key']) assert.equal(options[key].sensitive, true);
    const own = mkdtempSync(join(scratch, 'own-cache-'));
    for (const chosen of [undefined, own]) {
      const home = mkdtempSync(join(scratch, 'home-'));
      let launch;
      await runSession({
        Client,
        StdioClientTransport,
        startAs: async ({ env }) => {
          const userConfig = {
            app_id: env.APP_ID, app_secret: env.APP_SECRET, token_cache_key: env.TOKEN_CACHE_KEY,
            openapi_host: env.OPENAPI_HOST, ...(chosen && { source_dir: chosen }),
          };
          launch = await hostLaunch(dir, manifest, userConfig, home);
          assert.ok(launch, 'the host code refuses to start the bundle with these values');
          // What a desktop host's own environment brings: a search path and a home.
          return { ...launch, env: { PATH: process.env.PATH, HOME: home, ...launch.env } };
        },
        extraTools: waitTools,
      });
      // The toggle at its default turns the extra tools on; no upload folder chosen.
      assert.equal(launch.env.TOOLS_EXTRAS, 'true');
      assert.equal(launch.env.UPLOAD_ROOTS, '');
      assert.equal(launch.env.MCP_BANNER, undefined, 'the banner is the entry\'s to choose');
      const cache = chosen ?? join(home, '.cache/orvane-mcp');
      assert.ok(readdirSync(cache).includes('access_token.json'), `no token cache in ${cache}`);
      if (!chosen) {
        // Owner-only where the entry made it, the parent it made as well.
        assert.equal(statSync(cache).mode & 0o777, 0o700);
        assert.equal(statSync(join(home, '.cache')).mode & 0o777, 0o700);
      }
    }
  });

// The Windows launch block, as the host code gives it on Windows, run under
// wine (WINEPREFIX names a booted prefix; scripts/ci/dist.sh sets it up).
const wine = process.env.WINEPREFIX;
test('the bundle on Windows: cmd.exe runs its entry with only the four values, the token cache ' +
  'then in %LOCALAPPDATA%\\orvane-mcp', { skip: !wine && 'WINEPREFIX is not set' }, async () => {
  const dir = unpackBundle('bundle-windows');
  const manifest = readJson(join(dir, 'manifest.json'));
  const home = mkdtempSync(join(scratch, 'home-'));
  const localAppData = join(wine, 'drive_c/users', userInfo().username, 'AppData/Local');
  const cache = join(localAppData, 'orvane-mcp');
  rmSync(cache, { recursive: true, force: true });
  const realPlatform = Object.getOwnPropertyDescriptor(process, 'platform');
  await runSession({
    Client,
    StdioClientTransport,
    startAs: async ({ env }) => {
      Object.defineProperty(process, 'platform', { value: 'win32' });
      let launch;
      try {
        launch = await hostLaunch(`Z:${dir.replaceAll('/', '\\')}`, manifest, {
          app_id: env.APP_ID, app_secret: env.APP_SECRET, token_cache_key: env.TOKEN_CACHE_KEY,
          openapi_host: env.OPENAPI_HOST,
        }, home);
      } finally {
        Object.defineProperty(process, 'platform', realPlatform);
      }
      assert.equal(launch.command, 'cmd.exe');
      const wineEnv = Object.fromEntries(['WINEPREFIX', 'WINEDEBUG', 'WINEDLLOVERRIDES']
        .filter((name) => process.env[name]).map((name) => [name, process.env[name]]));
      return {
        command: 'wine', args: [launch.command, ...launch.args],
        env: { PATH: process.env.PATH, HOME: home, ...wineEnv, ...launch.env },
      };
    },
    extraTools: waitTools,
  });
  assert.ok(readdirSync(cache).includes('access_token.json'), `no token cache in ${cache}`);
});

test('the registry entry: valid against the registry schema, naming what dist/ holds', () => {
  const Ajv = fromPackaging('ajv');
  const addFormats = fromPackaging('ajv-formats');
  // The schema carries documentation keywords ("example") that strict mode refuses.
  const ajv = new Ajv({ strict: false, allErrors: true });
  addFormats(ajv);
  const validate = ajv.compile(readJson(join(root, 'tests/dist/server.schema.json')));
  const entry = readJson(join(dist, 'server.json'));
  assert.ok(validate(entry), ajv.errorsText(validate.errors));
  assert.equal(entry.version, version);
  const byType = Object.fromEntries(entry.packages.map((p) => [p.registryType, p]));
  assert.deepEqual(Object.keys(byType).sort(), ['mcpb', 'npm']);
  assert.equal(byType.npm.identifier, 'orvane-mcp');
  assert.equal(byType.npm.version, version);
  assert.equal(byType.mcpb.fileSha256, sha256(join(dist, 'orvane-mcp.mcpb')));
  for (const pkg of entry.packages) {
    assert.equal(pkg.transport.type, 'stdio');
    const secret = pkg.environmentVariables.filter((v) => v.isSecret).map((v) => v.name);
    assert.deepEqual(secret.sort(), ['APP_SECRET', 'TOKEN_CACHE_KEY']);
  }
  // A broken entry must fail, or the check above proves nothing.
  assert.equal(validate({ ...entry, name: 'no-namespace' }), false);
});

test('SHA256SUMS: every artifact once, each sum right', () => {
  const lines = readFileSync(join(dist, 'SHA256SUMS'), 'utf8').trim().split('\n');
  const listed = lines.map((line) => line.split(/\s+\*?/));
  const expected = readdirSync(dist).filter((name) => name !== 'SHA256SUMS').sort();
  assert.deepEqual(listed.map(([, name]) => name).sort(), expected);
  for (const [sum, name] of listed) assert.equal(sum, sha256(join(dist, name)), name);
});
