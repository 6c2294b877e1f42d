#!/usr/bin/env node
'use strict';
// Starts the server binary of this platform's package (or the user's own,
// named by ORVANE_MCP_BINARY) with the arguments, environment and standard
// streams given to this script. Where Node.js can replace its own process
// (process.execve), it does, so nothing of Node stays resident beside the
// server; otherwise the server is a child whose exit status, or the signal
// that ended it, becomes this process's own. An npm install on Linux puts the
// binary itself in this file's place (lib/install.js), so this runs only
// where that could not be done.

const { spawn } = require('node:child_process');
const { constants } = require('node:os');
const { locateServer } = require('../lib/locate.js');

function fail(line) {
  process.stderr.write(`${line}\n`);
  process.exit(1);
}

// What the server is started with beyond the user's environment. MCP_BANNER:
// hosts want nothing but MCP messages on standard output, so the banner goes
// to standard error unless the user chose.
function serverEnv(launcherPid) {
  const env = { ...process.env };
  if (!('MCP_BANNER' in env)) env.MCP_BANNER = 'stderr';
  // Tells the server which process relays signals to it, and that it should
  // end when that process does (see InstallStopSignals in the server).
  delete env.ORVANE_MCP_LAUNCHER_PID;
  if (launcherPid) env.ORVANE_MCP_LAUNCHER_PID = String(launcherPid);
  return env;
}

// Signals a terminal or a host sends to stop the server. On Windows the
// console delivers Ctrl-C to the child itself.
const forwarded = ['SIGINT', 'SIGTERM', 'SIGHUP'];
// Node keeps these for itself (SIGUSR1 starts its inspector, SIGPIPE is
// ignored), so raising one here would not end this process.
const keptByNode = new Set(['SIGUSR1', 'SIGPIPE']);

// Ends this process the way the server ended: by the same signal where this
// process can die of it, else with the shell's status for it, 128 + N.
function endBySignal(signal, relay) {
  for (const s of forwarded) process.removeListener(s, relay);
  if (!keptByNode.has(signal)) process.kill(process.pid, signal);
  process.exit(128 + (constants.signals[signal] ?? 0));
}

function runChild(binary, args) {
  // The handlers are in place before the child exists: a host may signal as
  // soon as the server has spoken, before this script reaches its next line,
  // and the default action would end us and leave the server running. A
  // handler only runs once this script has returned, so `child` is set then.
  // Each signal is passed on once; the server tells a signal it got from its
  // process group as well from the same one relayed by us, so Ctrl-C in a
  // terminal counts once there.
  let child;
  const relay = (signal) => child.kill(signal);
  const posix = process.platform !== 'win32';
  if (posix) for (const s of forwarded) process.on(s, relay);
  child = spawn(binary, args, {
    stdio: 'inherit',
    windowsHide: true,
    env: serverEnv(posix && process.pid),
  });
  child.on('error', (error) => fail(`orvane-mcp: cannot start ${binary}: ${error.message}`));
  child.on('exit', (code, signal) => {
    if (signal) endBySignal(signal, relay);
    process.exit(code ?? 1);
  });
}

const located = locateServer();
if (located.error) fail(located.error);
const args = process.argv.slice(2);
if (typeof process.execve === 'function' && process.platform !== 'win32') {
  try {
    process.execve(located.path, [located.path, ...args], serverEnv(null));
  } catch (error) {
    fail(`orvane-mcp: cannot start ${located.path}: ${error.message}`);
  }
} else {
  runChild(located.path, args);
}
