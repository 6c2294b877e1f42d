// What every client test shares: the fake open API as a child process, a
// fresh SOURCE_DIR, the server's launch block as a host's configuration
// holds it, and the replies the calls must bring back.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} must name the binary to run`);
  return value;
}

export const serverBinary = required('ORVANE_MCP_BINARY');
const fakeBinary = required('ORVANE_FAKE_OPEN_API');

// Spacing and a member no record knows show that the reply comes back as sent.
export const userInfoReply =
  '{"code":0, "msg":"ok","data":{"name":"interop","id":"u-1","custom_person_nums":1,' +
  '"custom_person_limit":5,"video_create_seconds":60,"video_create_limit":600},"trace_id":"t-9"}';
export const refusedMessage = '账号不存在';
const refusedReply = `{"code":40001,"msg":"${refusedMessage}","data":null}`;

// The names of the tools, as the repository's golden tools/list has them.
export const toolNames = JSON.parse(
  readFileSync(new URL('../data/tools_list.json', import.meta.url), 'utf8'),
).tools.map((tool) => tool.name).sort();

// Starts the fake open API and returns the launch block for the server plus
// a stop function that removes everything again. `serverEnv` adds variables
// to the server's environment.
export async function startWorld(serverEnv = {}) {
  const fake = spawn(
    fakeBinary,
    ['GET', '/open/v1/user_info', userInfoReply, 'GET', '/open/v1/user_duration', refusedReply],
    { stdio: ['pipe', 'pipe', 'inherit'] },
  );
  const lines = createInterface({ input: fake.stdout });
  const [baseUrl] = await once(lines, 'line');
  const sourceDir = mkdtempSync(join(tmpdir(), 'orvane-interop-'));
  const env = {
    APP_ID: 'interop-app',
    APP_SECRET: 'interop-secret',
    SOURCE_DIR: sourceDir,
    OPENAPI_HOST: baseUrl,
    TOKEN_CACHE_KEY: '0123456789abcdef01234567',
    ...serverEnv,
  };
  // Sanitizer settings of a sanitized build reach the server as well.
  for (const name of ['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS']) {
    if (process.env[name]) env[name] = process.env[name];
  }
  return {
    launch: { command: serverBinary, env },
    async stop() {
      const exited = once(fake, 'exit');
      fake.stdin.end();
      await exited;
      rmSync(sourceDir, { recursive: true, force: true });
    },
  };
}
