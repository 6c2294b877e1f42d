// What the browser tests stand on: media made here, a storage host and the
// fake open API as processes, the real server over stdio as a host declaring
// the extension starts it, the host page and the view served from loopback
// origins of their own, and Debian's Chromium driven by playwright-core.
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { buildSync } from 'esbuild';
import { chromium } from 'playwright-core';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} must name the binary to run`);
  return value;
}

const serverBinary = required('ORVANE_MCP_BINARY');
const fakeBinary = required('ORVANE_FAKE_OPEN_API');

// A short clip with a tone, its poster, a cover picture and spoken Chinese.
export function makeMedia(dir) {
  const ffmpeg = (...args) => execFileSync('ffmpeg', ['-loglevel', 'error', '-y', ...args]);
  ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=10', '-f', 'lavfi', '-i',
    'sine=frequency=440:sample_rate=48000', '-t', '2', '-c:v', 'libvpx', '-b:v', '200k',
    '-c:a', 'libopus', '-shortest', join(dir, 'clip.webm'));
  ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=320x240', '-frames:v', '1', join(dir, 'poster.png'));
  ffmpeg('-f', 'lavfi', '-i', 'color=c=0x3b6fd4:s=240x320', '-frames:v', '1', join(dir, 'cover.png'));
  const words = '你好，欢迎使用。这是第二句。';
  try {
    execFileSync('espeak-ng', ['-v', 'cmn', '-w', join(dir, 'speech.wav'), words]);
  } catch {
    execFileSync('sox', ['-n', '-r', '16000', join(dir, 'speech.wav'), 'synth', '2', 'sine', '440']);
  }
  const seconds = Number(execFileSync('soxi', ['-D', join(dir, 'speech.wav')]).toString());
  return { speechSeconds: seconds };
}

// The fake open API (or, with `files`, a storage host) as a process.
export async function startFake(routes, files) {
  const args = files ? ['--files', files] : [];
  for (const [method, path, body] of routes) args.push(method, path, body);
  const fake = spawn(fakeBinary, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const [baseUrl] = await once(createInterface({ input: fake.stdout }), 'line');
  return {
    baseUrl,
    async stop() {
      const exited = once(fake, 'exit');
      fake.stdin.end();
      await exited;
    },
  };
}

// The server as a host starts it, spoken to line by line.
export async function startServer(env) {
  const sourceDir = mkdtempSync(join(tmpdir(), 'orvane-apps-'));
  const child = spawn(serverBinary, [], {
    cwd: sourceDir,
    stdio: ['pipe', 'pipe', 'inherit'],
    env: {
      PATH: process.env.PATH,
      APP_ID: 'apps-app',
      APP_SECRET: 'apps-secret',
      SOURCE_DIR: sourceDir,
      TOKEN_CACHE_KEY: '0123456789abcdef01234567',
      ...env,
    },
  });
  const waiting = new Map();
  let nextId = 1;
  createInterface({ input: child.stdout }).on('line', (line) => {
    if (!line.startsWith('{')) return;  // the start-up banner
    const message = JSON.parse(line);
    waiting.get(message.id)?.(message);
    waiting.delete(message.id);
  });
  const request = (method, params) => {
    const id = nextId++;
    child.stdin.write(`${JSON.stringify({ jsonrpc: '2.0', id, method, params })}\n`);
    return new Promise((resolve) => waiting.set(id, resolve));
  };
  const opened = await request('initialize', {
    protocolVersion: '2024-11-05',
    capabilities: {
      extensions: { 'io.modelcontextprotocol/ui': { mimeTypes: ['text/html;profile=mcp-app'] } },
    },
    clientInfo: { name: 'orvane-test-host', version: '1.0.0' },
  });
  child.stdin.write('{"jsonrpc":"2.0","method":"notifications/initialized"}\n');
  return {
    opened,
    request,
    async call(name, args) {
      const answer = await request('tools/call', { name, arguments: args });
      if (answer.error) throw new Error(answer.error.message);
      return answer.result;
    },
    async stop() {
      const exited = once(child, 'exit');
      child.stdin.end();
      await exited;
      rmSync(sourceDir, { recursive: true, force: true });
    },
  };
}

// The policy the extension tells hosts to build from the declared domains.
export function viewPolicy(csp = {}) {
  const resources = (csp.resourceDomains ?? []).join(' ');
  const connect = (csp.connectDomains ?? []).join(' ');
  return [
    "default-src 'none'",
    `script-src 'self' 'unsafe-inline' ${resources}`,
    `style-src 'self' 'unsafe-inline' ${resources}`,
    `connect-src 'self' ${connect}`,
    `img-src 'self' data: ${resources}`,
    `font-src 'self' ${resources}`,
    `media-src 'self' data: ${resources}`,
    `frame-src ${(csp.frameDomains ?? []).join(' ') || "'none'"}`,
    "object-src 'none'",
    `base-uri ${(csp.baseUriDomains ?? []).join(' ') || "'self'"}`,
  ].join('; ');
}

async function listen(handler) {
  const server = createServer(handler);
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// The host page on one origin, the view on another under its policy.
export async function startPages(html, policy) {
  const script = buildSync({
    entryPoints: [fileURLToPath(new URL('./host.js', import.meta.url))],
    bundle: true,
    write: false,
    format: 'iife',
  }).outputFiles[0].text;
  const host = await listen((req, res) => {
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.end(`<!DOCTYPE html><html><body style="margin:0"></body><script>${script}</script></html>`);
  });
  const view = await listen((req, res) => {
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.setHeader('Content-Security-Policy', policy);
    res.end(html);
  });
  return {
    hostUrl: `${host.origin}/`,
    viewUrl: `${view.origin}/view`,
    stop() {
      host.server.close();
      view.server.close();
    },
  };
}

// Debian's Chromium from PATH with a new, empty profile.
export async function startBrowser() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const profile = mkdtempSync(join(tmpdir(), 'orvane-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    // As root the browser's own sandbox cannot start; playwright then adds --no-sandbox.
    chromiumSandbox: process.getuid?.() !== 0,
    viewport: { width: 680, height: 900 },
    args: [
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--autoplay-policy=no-user-gesture-required',
    ],
  });
  return {
    context,
    async stop() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
