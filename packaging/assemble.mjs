// Fills the templates of packaging/ for one release (scripts/dist.sh):
//   node assemble.mjs npm VERSION DIST STAGE
//       the launcher and one folder per platform package under STAGE, each
//       with its binary from DIST, ready for `npm pack`
//   node assemble.mjs mcpb VERSION DIST TOOLS_LIST STAGE
//       the bundle's folder: manifest (tools from TOOLS_LIST) and binaries
//   node assemble.mjs registry VERSION MCPB_SHA256 DOWNLOAD_BASE OUT
//       the registry entry
import { chmodSync, copyFileSync, cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const readJson = (path) => JSON.parse(readFileSync(path, 'utf8'));
const writeJson = (path, value) => writeFileSync(path, `${JSON.stringify(value, null, 2)}\n`);

// Node.js platform names and the release binary each package carries.
export const platforms = [
  { name: 'linux-x64', os: 'linux', cpu: 'x64', binary: 'orvane-mcp-linux-x86_64', file: 'orvane-mcp' },
  { name: 'linux-arm64', os: 'linux', cpu: 'arm64', binary: 'orvane-mcp-linux-aarch64', file: 'orvane-mcp' },
  {
    name: 'win32-x64', os: 'win32', cpu: 'x64',
    binary: 'orvane-mcp-windows-x86_64.exe', file: 'orvane-mcp.exe',
  },
];

// Copies with a fixed mode, so that the packed bytes do not depend on the
// umask of the machine that made them.
function place(from, to, mode) {
  mkdirSync(dirname(to), { recursive: true });
  copyFileSync(from, to);
  chmodSync(to, mode);
}

function stageNpm(version, dist, stage) {
  const launcher = join(stage, 'orvane-mcp');
  cpSync(join(here, 'npm/orvane-mcp'), launcher, { recursive: true });
  chmodSync(join(launcher, 'bin/orvane-mcp.js'), 0o755);
  const manifest = readJson(join(launcher, 'package.json'));
  manifest.version = version;
  // The registry accepts an npm package only when it names the entry.
  manifest.mcpName = readJson(join(here, 'registry/server.json')).name;
  for (const name of Object.keys(manifest.optionalDependencies)) {
    manifest.optionalDependencies[name] = version;
  }
  writeJson(join(launcher, 'package.json'), manifest);

  const template = (name) => readFileSync(join(here, 'npm/platform', name), 'utf8');
  const templates = { 'package.json': template('package.json.in'), 'README.md': template('README.md.in') };
  for (const p of platforms) {
    const folder = join(stage, `orvane-mcp-${p.name}`);
    place(join(dist, p.binary), join(folder, 'bin', p.file), 0o755);
    for (const [name, text] of Object.entries(templates)) {
      writeFileSync(join(folder, name), text.replaceAll('@PLATFORM@', p.name)
        .replaceAll('@VERSION@', version).replaceAll('@OS@', p.os).replaceAll('@CPU@', p.cpu)
        .replaceAll('@FILE@', p.file));
    }
  }
}

function stageMcpb(version, dist, toolsList, stage) {
  const manifest = readJson(join(here, 'mcpb/manifest.json'));
  manifest.version = version;
  // The listing the server gives, so the two cannot drift apart.
  manifest.tools = readJson(toolsList).tools.map(({ name, description }) => ({ name, description }));
  mkdirSync(stage, { recursive: true });
  writeJson(join(stage, 'manifest.json'), manifest);
  place(join(here, 'mcpb/icon.png'), join(stage, 'icon.png'), 0o644);
  for (const entry of ['orvane-mcp', 'orvane-mcp.cmd']) {
    place(join(here, 'mcpb', entry), join(stage, 'server', entry), 0o755);
  }
  for (const binary of ['orvane-mcp-linux-x86_64', 'orvane-mcp-linux-aarch64']) {
    place(join(dist, binary), join(stage, 'server', binary), 0o755);
  }
  place(join(dist, 'orvane-mcp-windows-x86_64.exe'), join(stage, 'server/orvane-mcp.exe'), 0o755);
}

function writeRegistry(version, mcpbSha256, downloadBase, out) {
  const entry = readJson(join(here, 'registry/server.json'));
  const { environment } = entry;
  delete entry.environment;
  const fill = (value) => value.replaceAll('@VERSION@', version)
    .replaceAll('@MCPB_SHA256@', mcpbSha256).replaceAll('@DOWNLOAD_BASE@', downloadBase);
  entry.version = fill(entry.version);
  for (const pkg of entry.packages) {
    for (const key of ['identifier', 'version', 'fileSha256']) {
      if (pkg[key] !== undefined) pkg[key] = fill(pkg[key]);
    }
    pkg.environmentVariables = environment;
  }
  writeJson(out, entry);
}

function main([command, ...args]) {
  const commands = { npm: stageNpm, mcpb: stageMcpb, registry: writeRegistry };
  if (!commands[command] || args.length !== commands[command].length) {
    console.error('usage: assemble.mjs npm|mcpb|registry ARGS... (see the head of the file)');
    process.exit(2);
  }
  commands[command](...args);
}

// Imported by the tests for the platform table; run by scripts/dist.sh.
if (import.meta.url === pathToFileURL(process.argv[1]).href) main(process.argv.slice(2));
