// The npm launcher in front of the real server (ORVANE_MCP_BINARY names it),
// where the two processes meet: stop signals sent to the whole process group,
// as Ctrl-C in a terminal or `kill -- -PGID` sends them, and a launcher killed
// outright. The open API is a small HTTP server here whose replies can be held
// back, so that a call is in flight when the signal comes.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import {
  closeSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const binary = process.env.ORVANE_MCP_BINARY;
assert.ok(binary, 'ORVANE_MCP_BINARY must name the server binary');
const launcher = fileURLToPath(new URL('../../packaging/npm/orvane-mcp/bin/orvane-mcp.js',
  import.meta.url));
const skip = process.platform !== 'linux';

const scratch = mkdtempSync(join(tmpdir(), 'orvane-launcher-server-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// The open API: a token for anyone, and user_info answered `holdMs` after it
// was asked for; `asked` resolves when the request is there.
let api;
let baseUrl;
let holdMs = 0;
let asked;
let onAsked = () => {};
before(async () => {
  api = createServer((request, response) => {
    const send = (body) => response.end(JSON.stringify(body));
    if (request.url.startsWith('/open/v1/access_token')) {
      send({ code: 0, msg: 'ok', data: { access_token: 't', expire_in: Math.floor(Date.now() / 1000) + 7200 } });
      return;
    }
    onAsked();
    const timer = setTimeout(() => send({ code: 0, msg: 'ok', data: { name: 'slow' } }), holdMs);
    response.on('close', () => clearTimeout(timer));
  });
  api.listen(0, '127.0.0.1');
  await once(api, 'listening');
  baseUrl = `http://127.0.0.1:${api.address().port}`;
});
after(() => api.close());

const request = (id, method, params = {}) => `${JSON.stringify({ jsonrpc: '2.0', id, method, params })}\n`;
const initialize = request(1, 'initialize',
  { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 't', version: '1' } });
const initialized = '{"jsonrpc":"2.0","method":"notifications/initialized"}\n';
const slowCall = request(2, 'tools/call', { name: 'get_user_info', arguments: {} });

function serverSettings() {
  return {
    PATH: process.env.PATH, APP_ID: 'a', APP_SECRET: 's', TOKEN_CACHE_KEY: '0123456789abcdef01234567',
    OPENAPI_HOST: baseUrl, SOURCE_DIR: mkdtempSync(join(scratch, 'source-')),
  };
}

// The launcher as the leader of a process group of its own, as a terminal
// or a service manager starts it, talking MCP over pipes; `answers` holds
// the JSON lines it printed (the banner may be among its lines or not).
// Whatever a failed test left running goes with the file.
const started = [];
after(() => {
  for (const child of started) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // the group has ended
    }
  }
});

// Standard input is a FIFO this file holds open itself: Node closes the pipe
// of a child that ended, which would end the server's input along with the
// launcher and hide whether the server outlives it.
function startLauncher(env = {}) {
  const fifo = join(mkdtempSync(join(scratch, 'fifo-')), 'stdin');
  assert.equal(spawnSync('mkfifo', [fifo]).status, 0);
  let input = openSync(fifo, 'r+');
  const endInput = () => {
    if (input !== null) closeSync(input);
    input = null;
  };
  const child = spawn(process.execPath, [launcher], {
    detached: true,
    cwd: scratch,
    stdio: [input, 'pipe', 'pipe'],
    env: { ...serverSettings(), ORVANE_MCP_BINARY: binary, ...env },
  });
  const session = {
    child, answers: [], stderr: '',
    write: (text) => writeSync(input, text),
    endInput,
  };
  started.push(child);
  child.stderr.on('data', (chunk) => (session.stderr += chunk));
  const waiting = new Map();
  createInterface({ input: child.stdout }).on('line', (line) => {
    if (!line.startsWith('{')) return;
    const message = JSON.parse(line);
    session.answers.push(message);
    waiting.get(message.id)?.(message);
  });
  session.answer = (id) => new Promise((resolve) => waiting.set(id, resolve));
  session.closed = once(child, 'close').finally(endInput);
  return session;
}

async function initializedSession() {
  const session = startLauncher();
  session.write(initialize);
  await session.answer(1);
  session.write(initialized);
  return session;
}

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
      holdMs = 1000;
      asked = new Promise((resolve) => (onAsked = resolve));
      const session = await initializedSession();
      const answered = session.answer(2);
      session.write(slowCall);
      await asked;
      process.kill(-session.child.pid, signal);
      const answer = await Promise.race([answered, session.closed.then(() => null)]);
      assert.ok(answer?.result && !answer.result.isError, `${signal}: ${JSON.stringify(answer)}`);
      assert.match(answer.result.content[0].text, /"slow"/);
      const [code, killedBy] = await session.closed;
      assert.deepEqual({ code, killedBy }, { code: 0, killedBy: null }, `${signal}\n${session.stderr}`);
    }
  });

test('a second stop signal to the process group ends the server at once, by that signal',
  { skip, timeout: 60000 }, async () => {
    for (const signal of stopSignals) {
      holdMs = 20000;
      asked = new Promise((resolve) => (onAsked = resolve));
      const session = await initializedSession();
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
  const session = await initializedSession();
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
      cwd: scratch,
      encoding: 'utf8',
      timeout: 10000,
      env: { ...serverSettings(), ORVANE_MCP_LAUNCHER_PID: gone },
    });
    assert.equal(run.status, 1, run.stderr);
    assert.equal(run.stdout.includes('"result"'), false, run.stdout);
    assert.match(run.stderr, new RegExp(`launcher that started this server \\(process ${gone}\\) has ended`));
  });
