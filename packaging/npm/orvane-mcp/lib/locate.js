'use strict';
// Where the server binary is, and whether it can be started: the user's own
// binary named by ORVANE_MCP_BINARY, or the one of this platform's package.
// Shared by the launcher and the install step (install.js).

const { closeSync, openSync, readSync, readlinkSync, statSync } = require('node:fs');
const { dirname, join } = require('node:path');
const { buildFor, unsupportedMessage, missingMessage } = require('./platform.js');

// What a file must start with to be a program this system runs itself. A
// file without either would be handed to /bin/sh by the C library's execvp
// (Node's child processes use it), and run as a script.
const programHeaders = [Buffer.from('\x7fELF', 'latin1'), Buffer.from('#!')];

function header(path) {
  const bytes = Buffer.alloc(4);
  const fd = openSync(path, 'r');
  try {
    return bytes.subarray(0, readSync(fd, bytes, 0, bytes.length, 0));
  } finally {
    closeSync(fd);
  }
}

// Why the file at `path` cannot be started, or null when it can be tried.
function whyNotProgram(path, platform = process.platform) {
  let stat;
  try {
    stat = statSync(path);
  } catch (error) {
    if (error.code !== 'ENOENT') return error.message;
    try {
      return `it is a link to ${readlinkSync(path)}, which does not exist`;
    } catch {
      return 'no such file';
    }
  }
  if (stat.isDirectory()) return 'it is a directory';
  if (!stat.isFile()) return 'it is not a regular file';
  if (platform === 'win32') return null;
  if ((stat.mode & 0o111) === 0) return 'it is not executable (chmod +x)';
  let start;
  try {
    start = header(path);
  } catch (error) {
    return error.message;
  }
  if (!programHeaders.some((magic) => start.subarray(0, magic.length).equals(magic))) {
    return 'it is not a program (neither an ELF binary nor a script starting with #!)';
  }
  return null;
}

// { path } of the binary to start, or { error } with the one line to print.
function locateServer(env = process.env, platform = process.platform, arch = process.arch) {
  let path = env.ORVANE_MCP_BINARY;
  if (!path) {
    const build = buildFor(platform, arch);
    if (!build) return { error: unsupportedMessage(platform, arch) };
    let manifest;
    try {
      manifest = require.resolve(`${build.package}/package.json`);
    } catch {
      return { error: missingMessage(build) };
    }
    path = join(dirname(manifest), build.file);
  }
  const why = whyNotProgram(path, platform);
  return why ? { error: `orvane-mcp: cannot start ${path}: ${why}` } : { path };
}

module.exports = { locateServer, whyNotProgram };
