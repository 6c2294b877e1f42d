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
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { runSession } from '../interop/sdk_scenario.mjs';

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

let prefix;
before(() => {
  prefix = join(scratch, 'prefix');
  const platformTarball = `orvane-mcp-${process.platform}-${process.arch}-${version}.tgz`;
  execFileSync('npm', ['install', '--prefix', prefix, '--no-audit', '--no-fund', '--loglevel=error',
    join(dist, launcherTarball), join(dist, platformTarball)], { env: { ...process.env, ...hostEnv } });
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

// The bundle, unpacked by the official CLI, as a host installs it.
function unpackBundle() {
  const dir = join(scratch, 'bundle');
  const mcpb = join(root, 'packaging/node_modules/@anthropic-ai/mcpb/dist/cli/cli.js');
  execFileSync(process.execPath, [mcpb, 'unpack', join(dist, 'orvane-mcp.mcpb'), dir]);
  return dir;
}

// ${__dirname}, ${HOME} and ${user_config.KEY} replaced as a host does; the
// host's platform_overrides entry laid over the common block.
function hostLaunch(dir, manifest, userConfig) {
  const { platform_overrides: overrides = {}, ...common } = manifest.server.mcp_config;
  const block = { ...common, ...overrides[process.platform] };
  const fill = (text) => text.replaceAll('${__dirname}', dir).replaceAll('${HOME}', process.env.HOME)
    .replace(/\$\{user_config\.([a-z_]+)\}/g, (_, key) => {
      assert.ok(key in userConfig, `the manifest uses user_config.${key}, which it does not declare`);
      return String(userConfig[key]);
    });
  const env = Object.fromEntries(Object.entries(block.env ?? {}).map(([k, v]) => [k, fill(v)]));
  return { command: fill(block.command), args: (block.args ?? []).map(fill), env };
}

test('the bundle: executable bits kept, started as its manifest says, a whole host session', async () => {
  const dir = unpackBundle();
  const manifest = readJson(join(dir, 'manifest.json'));
  assert.equal(manifest.server.type, 'binary');
  assert.equal(manifest.version, version);
  for (const name of readdirSync(join(dir, 'server'))) {
    assert.ok(statSync(join(dir, 'server', name)).mode & 0o100, `server/${name} is not executable`);
  }
  const options = manifest.user_config;
  assert.equal(options.source_dir.type, 'directory');
  assert.equal(options.source_dir.default, '${HOME}');
  assert.equal(options.tools_extras.type, 'boolean');
  assert.equal(options.tools_extras.default, true);
  assert.equal(options.upload_folder.type, 'directory');
  for (const key of ['app_secret', 'token_cache_key']) assert.equal(options[key].sensitive, true);
  await runSession({
    Client,
    StdioClientTransport,
    startAs: ({ env }) => {
      // The toggle as a host hands it over, at its default; no upload folder chosen.
      const userConfig = {
        app_id: env.APP_ID, app_secret: env.APP_SECRET, token_cache_key: env.TOKEN_CACHE_KEY,
        openapi_host: env.OPENAPI_HOST, source_dir: env.SOURCE_DIR,
        tools_extras: options.tools_extras.default, upload_folder: '',
      };
      assert.deepEqual(Object.keys(userConfig).sort(), Object.keys(options).sort());
      const launch = hostLaunch(dir, manifest, userConfig);
      const { TOOLS_EXTRAS: extras, UPLOAD_ROOTS: roots, ...rest } = launch.env;
      assert.equal(extras, 'true');
      assert.equal(roots, '');
      assert.deepEqual(rest, Object.fromEntries(
        Object.entries(env).filter(([name]) => name in rest)));
      return { ...launch, env: { PATH: process.env.PATH, ...launch.env } };
    },
    extraTools: ['wait_for_audio_task', 'wait_for_customised_audio', 'wait_for_customised_person',
      'wait_for_video'],
  });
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
