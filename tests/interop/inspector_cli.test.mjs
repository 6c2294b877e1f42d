// The MCP Inspector's command-line mode: each run starts the server from the
// launch block, does one method and closes, as a person at a shell would use it.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { refusedMessage, startWorld, toolNames, userInfoReply } from './harness.mjs';

const require = createRequire(import.meta.url);
const inspectorDir = dirname(require.resolve('@modelcontextprotocol/inspector/package.json'));
const inspectorBin = join(
  inspectorDir,
  require('@modelcontextprotocol/inspector/package.json').bin['mcp-inspector'],
);

let world;
before(async () => {
  world = await startWorld();
});
after(async () => {
  await world?.stop();
});

// Resolves with the exit code and both outputs; never rejects on a failing run.
function inspect(...method) {
  return inspectIn('legacy', ...method);
}

// The same in a protocol era of the Inspector's: legacy, auto or modern.
function inspectIn(era, ...method) {
  const envArgs = Object.entries(world.launch.env).flatMap(([k, v]) => ['-e', `${k}=${v}`]);
  const eraArgs = era === 'legacy' ? [] : ['--protocol-era', era];
  const args = [inspectorBin, '--cli', ...eraArgs, ...envArgs, world.launch.command, ...method];
  return new Promise((resolve) => {
    execFile(process.execPath, args, { timeout: 60_000 }, (error, stdout, stderr) => {
      resolve({ code: error ? (error.code ?? 1) : 0, stdout, stderr });
    });
  });
}

// The command line's exit status for a tool result flagged isError.
const TOOL_ERROR = 5;

function parsed(run, expectedCode = 0) {
  assert.equal(run.code, expectedCode, run.stderr);
  return JSON.parse(run.stdout);
}

test('tools/list names every tool', async () => {
  const { tools } = parsed(await inspect('--method', 'tools/list'));
  assert.deepEqual(tools.map((tool) => tool.name).sort(), toolNames);
});

test('tools/call passes the open API reply through unchanged', async () => {
  const result = parsed(await inspect('--method', 'tools/call', '--tool-name', 'get_user_info'));
  assert.ok(!result.isError);
  assert.deepEqual(result.content, [{ type: 'text', text: userInfoReply }]);
});

test('tools/call of a refused request shows the error result', async () => {
  const run = await inspect('--method', 'tools/call', '--tool-name', 'get_user_duration');
  const result = parsed(run, TOOL_ERROR);
  assert.equal(result.isError, true);
  assert.deepEqual(result.content, [{ type: 'text', text: refusedMessage }]);
  assert.match(run.stderr, /tool_is_error/);
});

// This client looks the name up in tools/list before calling, so the
// unknown tool is refused by the listing the server gave.
test('tools/call of an unknown tool fails naming the tool', async () => {
  const run = await inspect('--method', 'tools/call', '--tool-name', 'no_such_tool');
  assert.equal(run.code, TOOL_ERROR, run.stderr);
  assert.match(run.stderr, /tool_not_found.*no_such_tool/);
});

// The Inspector's modern mode pins 2026-07-28 without a fallback.
test('modern era: tools/list with titles, and tool results as in the legacy era', async () => {
  const { tools } = parsed(await inspectIn('modern', '--method', 'tools/list'));
  assert.deepEqual(tools.map((tool) => tool.name).sort(), toolNames);
  for (const tool of tools) assert.ok(tool.title && tool.annotations.openWorldHint, tool.name);

  const info = parsed(
    await inspectIn('modern', '--method', 'tools/call', '--tool-name', 'get_user_info'),
  );
  assert.deepEqual(info.content, [{ type: 'text', text: userInfoReply }]);
  const run = await inspectIn('modern', '--method', 'tools/call', '--tool-name', 'get_user_duration');
  assert.deepEqual(parsed(run, TOOL_ERROR).content, [{ type: 'text', text: refusedMessage }]);
});
