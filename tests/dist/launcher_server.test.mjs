// The npm launcher in front of the real server (ORVANE_MCP_BINARY names it),
// where the two processes meet: stop signals sent to the whole process group,
// as Ctrl-C in a terminal or `kill -- -PGID` sends them, and a launcher killed
// outright. The open API is a small HTTP server here whose replies can be held
// back, so that a call is in flight when the signal comes.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  initialize, initializedSession, serverSettings, signalWhileCalling, slowCall, startSlowOpenApi,
  stopAll,
} from './group_session.mjs';

const binary = process.env.ORVANE_MCP_BINARY;
assert.ok(binary, 'ORVANE_MCP_BINARY must name the server binary');
const launcher = fileURLToPath(new URL('../../packaging/npm/orvane-mcp/bin/orvane-mcp.js',
  import.meta.url));
const skip = process.platform !== 'linux';

let api;
before(async () => {
  api = await startSlowOpenApi();
});
after(() => {
  api.close();
  stopAll();
});

const launch = () => ({
  command: process.execPath, args: [launcher], env: { ...serverSettings(api), ORVANE_MCP_BINARY: binary },
});

// The server process the launcher started.
function childOf(pid) {
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) return Number(name);
    } catch {
      // gone meanwhile
    }
  }
  return null;
}

// Gone, or a zombie that no reaper collected yet.
function running(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

const stopSignals = ['SIGINT', 'SIGTERM'];

test('one stop signal to the process group: the call in flight is answered, then status 0',
  { skip, timeout: 60000 }, async () => {
    for (const signal of stopSignals) {
      const { answer, code, killedBy, stderr } = await signalWhileCalling(api, launch(), signal);
      assert.ok(answer?.result && !answer.result.isError, `${signal}: ${JSON.stringify(answer)}`);
      assert.match(answer.result.content[0].text, /"slow"/);
      assert.deepEqual({ code, killedBy }, { code: 0, killedBy: null }, `${signal}\n${stderr}`);
    }
  });

test('a second stop signal to the process group ends the server at once, by that signal',
  { skip, timeout: 60000 }, async () => {
    for (const signal of stopSignals) {
      const asked = api.hold(20000);
      const session = await initializedSession(launch());
      session.write(slowCall);
      await asked;
      process.kill(-session.child.pid, signal);
      // Long enough for the launcher to have relayed the first one.
      await new Promise((resolve) => setTimeout(resolve, 300));
      try {
        process.kill(-session.child.pid, signal);
      } catch (error) {
        assert.equal(error.code, 'ESRCH', 'the group may be gone already: the first signal ended it');
      }
      const [code, killedBy] = await session.closed;
      assert.deepEqual({ code, killedBy }, { code: null, killedBy: signal }, session.stderr);
      assert.deepEqual(session.answers.map((a) => a.id), [1]);
    }
  });

test('SIGKILL to the launcher: the server does not outlive it', { skip, timeout: 30000 }, async (t) => {
  const session = await initializedSession(launch());
  const server = childOf(session.child.pid);
  assert.ok(server && running(server), 'the server runs as the launcher\'s child');
  const killedAt = Date.now();
  process.kill(session.child.pid, 'SIGKILL');
  // The host's end of the pipes stays open: only the launcher's death can end it.
  while (running(server) && Date.now() - killedAt < 5000) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.equal(running(server), false, 'the server still runs 5 s after its launcher was killed');
  t.diagnostic(`the server was gone ${Date.now() - killedAt} ms after the launcher's SIGKILL`);
  session.endInput();
  await session.closed;
});

test('a launcher that ended before the server asked to end with it: the server ends at once',
  { skip }, () => {
    // The pid of a process that has come and gone stands for the launcher.
    const gone = spawnSync('sh', ['-c', 'echo $$'], { encoding: 'utf8' }).stdout.trim();
    const run = spawnSync(binary, [], {
      input: initialize,
      cwd: tmpdir(),
      encoding: 'utf8',
      timeout: 10000,
      env: { ...serverSettings(api), ORVANE_MCP_LAUNCHER_PID: gone },
    });
    assert.equal(run.status, 1, run.stderr);
    assert.equal(run.stdout.includes('"result"'), false, run.stdout);
    assert.match(run.stderr, new RegExp(`launcher that started this server \\(process ${gone}\\) has ended`));
  });
