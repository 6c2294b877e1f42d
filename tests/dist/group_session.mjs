// A process started the way a terminal or a service manager starts one: as
// the leader of a process group of its own, talking MCP over pipes, against
// an open API whose user_info reply can be held back, so that a call is in
// flight when a signal comes. Shared by launcher_server.test.mjs (the
// launcher in front of the server) and hosts.test.mjs (npx).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { closeSync, mkdtempSync, openSync, rmSync, writeSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const scratch = mkdtempSync(join(tmpdir(), 'orvane-group-'));

// The open API: a token for anyone, and user_info answered `holdMs` after it
// was asked for; hold(ms) returns a promise of the moment it is asked.
export async function startSlowOpenApi() {
  let holdMs = 0;
  let onAsked = () => {};
  const api = createServer((request, response) => {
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
  return {
    baseUrl: `http://127.0.0.1:${api.address().port}`,
    hold(ms) {
      holdMs = ms;
      return new Promise((resolve) => (onAsked = resolve));
    },
    close: () => api.close(),
  };
}

const request = (id, method, params = {}) => `${JSON.stringify({ jsonrpc: '2.0', id, method, params })}\n`;
export const initialize = request(1, 'initialize',
  { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 't', version: '1' } });
const initialized = '{"jsonrpc":"2.0","method":"notifications/initialized"}\n';
export const slowCall = request(2, 'tools/call', { name: 'get_user_info', arguments: {} });

// The server's settings for `api`, with a fresh token cache folder.
export function serverSettings(api) {
  return {
    PATH: process.env.PATH, APP_ID: 'a', APP_SECRET: 's', TOKEN_CACHE_KEY: '0123456789abcdef01234567',
    OPENAPI_HOST: api.baseUrl, SOURCE_DIR: mkdtempSync(join(scratch, 'source-')),
  };
}

// Whatever a failed test left running goes along with stopAll().
const started = [];
export function stopAll() {
  for (const child of started) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // the group has ended
    }
  }
  rmSync(scratch, { recursive: true, force: true });
}

// `answers` holds the JSON lines the process printed (the banner may be
// among its lines or not). Standard input is a FIFO held open here: Node
// closes the pipe of a child that ended, which would end the server's input
// along with its parent and hide whether the server outlives it.
export function startInGroup({ command, args = [], cwd = scratch, env }) {
  const fifo = join(mkdtempSync(join(scratch, 'fifo-')), 'stdin');
  assert.equal(spawnSync('mkfifo', [fifo]).status, 0);
  let input = openSync(fifo, 'r+');
  const endInput = () => {
    if (input !== null) closeSync(input);
    input = null;
  };
  const child = spawn(command, args, { detached: true, cwd, stdio: [input, 'pipe', 'pipe'], env });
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

export async function initializedSession(options) {
  const session = startInGroup(options);
  session.write(initialize);
  await session.answer(1);
  session.write(initialized);
  return session;
}

// One stop signal to the whole group while the slow call is in flight: the
// call's answer (null when none came) and how the group's leader ended.
export async function signalWhileCalling(api, options, signal) {
  const asked = api.hold(1000);
  const session = await initializedSession(options);
  const answered = session.answer(2);
  session.write(slowCall);
  await asked;
  process.kill(-session.child.pid, signal);
  const answer = await Promise.race([answered, session.closed.then(() => null)]);
  const [code, killedBy] = await session.closed;
  return { answer, code, killedBy, stderr: session.stderr };
}
