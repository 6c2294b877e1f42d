'use strict';
// The package's install step: puts the server binary in the place of the
// launcher script, so that the `orvane-mcp` command npm links (globally, or
// in node_modules/.bin) is the server itself and no Node.js process stays
// beside it, whatever Node.js version installed it. Done only where that
// works: on POSIX systems (npm's Windows shims hand the file to node), for
// npm (other package managers make shims of their own), and not when
// ORVANE_MCP_BINARY names a binary of the user's own, which the launcher is
// needed to start. Anything else keeps the launcher, which works everywhere;
// so does any failure here, which is why this step never fails the install.

const { copyFileSync, chmodSync, linkSync, renameSync, rmSync } = require('node:fs');
const { join } = require('node:path');
const { locateServer } = require('./locate.js');

const launcher = join(__dirname, '..', 'bin', 'orvane-mcp.js');

function replaceable(env) {
  if (process.platform === 'win32') return 'npm starts commands on Windows through node';
  if (!/^npm\//.test(env.npm_config_user_agent || '')) return 'not installed by npm';
  if (env.ORVANE_MCP_BINARY) return 'ORVANE_MCP_BINARY names a binary of your own';
  return null;
}

// A hard link where the binary is on the same file system, else a copy;
// renamed over the launcher, so the command is the launcher or the binary,
// never half of one.
function putInPlace(binary) {
  const temporary = `${launcher}.${process.pid}.tmp`;
  try {
    linkSync(binary, temporary);
  } catch {
    copyFileSync(binary, temporary);
    chmodSync(temporary, 0o755);
  }
  try {
    renameSync(temporary, launcher);
  } catch (error) {
    rmSync(temporary, { force: true });
    throw error;
  }
}

function main(env = process.env) {
  const why = replaceable(env);
  if (why) return `orvane-mcp: keeping the Node.js launcher (${why})`;
  const located = locateServer({});
  if (located.error) return `orvane-mcp: keeping the Node.js launcher: ${located.error}`;
  try {
    putInPlace(located.path);
  } catch (error) {
    return `orvane-mcp: keeping the Node.js launcher (${error.message})`;
  }
  return null;
}

const kept = main();
// npm shows an install script's output only when it fails or with
// --foreground-scripts, so this line is for those who look.
if (kept) process.stderr.write(`${kept}\n`);
