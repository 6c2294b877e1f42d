#!/usr/bin/env node
'use strict';
// Starts the server binary of this platform's package with the arguments,
// environment and standard streams given to this script. Where Node.js can
// replace its own process (process.execve), it does, so nothing of Node stays
// resident beside the server; otherwise the server is a child whose exit
// status, or the signal that ended it, becomes this process's own.

const { spawn } = require('node:child_process');
const { buildFor, unsupportedMessage, missingMessage } = require('../lib/platform.js');

function fail(line) {
  process.stderr.write(`${line}\n`);
  process.exit(1);
}

function findBinary() {
  const build = buildFor(process.platform, process.arch);
  if (!build) fail(unsupportedMessage(process.platform, process.arch));
  try {
    return require.resolve(`${build.package}/${build.file}`);
  } catch {
    return fail(missingMessage(build));
  }
}

// Signals a terminal or a host sends to stop the server. On Windows the
// console delivers Ctrl-C to the child itself.
const forwarded = ['SIGINT', 'SIGTERM', 'SIGHUP'];

function runChild(binary, args) {
  // The handlers are in place before the child exists: a host may signal as
  // soon as the server has spoken, before this script reaches its next line,
  // and the default action would end us and leave the server running. A
  // handler only runs once this script has returned, so `child` is set then.
  let child;
  const relay = (signal) => child.kill(signal);
  if (process.platform !== 'win32') for (const s of forwarded) process.on(s, relay);
  child = spawn(binary, args, { stdio: 'inherit', windowsHide: true });
  child.on('error', (error) => fail(`orvane-mcp: cannot start ${binary}: ${error.message}`));
  child.on('exit', (code, signal) => {
    if (signal) {
      for (const s of forwarded) process.removeListener(s, relay);
      process.kill(process.pid, signal);
    }
    process.exit(code ?? 1);
  });
}

const binary = findBinary();
const args = process.argv.slice(2);
if (typeof process.execve === 'function' && process.platform !== 'win32') {
  try {
    process.execve(binary, [binary, ...args], process.env);
  } catch (error) {
    fail(`orvane-mcp: cannot start ${binary}: ${error.message}`);
  }
} else {
  runChild(binary, args);
}
