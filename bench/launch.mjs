// How much a way of starting the server costs before its first answer:
// spawn -> initialize answer, and the memory of every process the start
// leaves running beside it (npx and the npm launcher keep Node.js processes).
//   node bench/launch.mjs ROUNDS [--cwd DIR] -- COMMAND [ARGS...]
//       one way: the command as given
//   node bench/launch.mjs ROUNDS --dist DIR
//       every way a user of the release gets, from the artifacts in DIR (the
//       dist/ of scripts/dist.sh; npm tarballs installed offline into a
//       scratch folder): the bare binary, the `orvane-mcp` command of a
//       global install, `npx -y orvane-mcp` with and without the install
//       step, and the Node.js launcher itself; round by round, so that the
//       load of a shared machine falls on all of them alike
// Prints, as medians over the rounds: the time to the answer, the number of
// processes in the tree, the sum of their resident memory (VmRSS), of their
// proportional share of it (Pss, pages shared between them counted once)
// and of their peak resident memory (VmHWM), read from /proc once the
// answer came.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const initialize = JSON.stringify({
  jsonrpc: '2.0', id: 1, method: 'initialize',
  params: { protocolVersion: '2024-11-05', capabilities: {}, clientInfo: { name: 'bench', version: '1' } },
});

function status(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number((text.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm')) ?? [0, 0])[1]);
    let pss = 0;
    try {
      pss = Number(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m)[1]);
    } catch {
      // gone, or a kernel without smaps_rollup
    }
    return { ppid: field('PPid'), rss: field('VmRSS'), hwm: field('VmHWM'), pss };
  } catch {
    return null;
  }
}

// The process and all its descendants, found through /proc.
function tree(root) {
  const all = readdirSync('/proc').filter((name) => /^\d+$/.test(name))
    .map((pid) => ({ pid: Number(pid), ...status(pid) })).filter((p) => p.ppid !== undefined);
  const members = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) if (!members.has(p.pid) && members.has(p.ppid)) grew = members.add(p.pid);
  }
  return all.filter((p) => members.has(p.pid));
}

async function once({ command, args = [], cwd, env }) {
  const start = process.hrtime.bigint();
  const child = spawn(command, args, { cwd, env, stdio: ['pipe', 'pipe', 'ignore'] });
  child.stdin.write(`${initialize}\n`);
  const lines = createInterface({ input: child.stdout });
  let answered = false;
  for await (const line of lines) if ((answered = line.includes('"id":1'))) break;
  if (!answered) throw new Error(`${command} ended without answering initialize`);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const members = tree(child.pid);
  const exited = new Promise((done) => child.on('exit', done));
  child.stdin.end();
  await exited;
  const sum = (key) => members.reduce((total, p) => total + p[key], 0) / 1024;
  return { ms, processes: members.length, rss: sum('rss'), pss: sum('pss'), hwm: sum('hwm') };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function summary(runs) {
  const pick = (key) => median(runs.map((r) => r[key]));
  const times = runs.map((r) => r.ms);
  return {
    ms: `${pick('ms').toFixed(1)} ms [${Math.min(...times).toFixed(1)}–${Math.max(...times).toFixed(1)}]`,
    processes: pick('processes'),
    rss: `${pick('rss').toFixed(1)} MiB`,
    pss: `${pick('pss').toFixed(1)} MiB`,
    hwm: `${pick('hwm').toFixed(1)} MiB`,
  };
}

// The ways a user of the release starts the server, from DIR's artifacts.
function releaseWays(dist, scratch) {
  const tarballs = readdirSync(dist).filter((name) => name.endsWith('.tgz'));
  const launcher = tarballs.find((name) => /^orvane-mcp-\d/.test(name));
  const version = launcher.slice('orvane-mcp-'.length, -'.tgz'.length);
  const platform = `orvane-mcp-${process.platform}-${process.arch}-${version}.tgz`;
  const env = {
    PATH: process.env.PATH, HOME: process.env.HOME, npm_config_offline: 'true',
    npm_config_cache: join(scratch, 'npm-cache'), npm_config_update_notifier: 'false',
  };
  const install = (name, ...options) => {
    const where = join(scratch, name);
    execFileSync('npm', ['install', ...options, '--prefix', where, '--no-audit', '--no-fund',
      '--loglevel=error', join(dist, launcher), join(dist, platform)], { env });
    return where;
  };
  const global = install('global', '--global');
  const local = install('local');
  const kept = install('kept', '--ignore-scripts');
  const binary = readdirSync(dist).find((name) =>
    name === `orvane-mcp-linux-${process.arch === 'x64' ? 'x86_64' : 'aarch64'}`);
  const node = process.version;
  return [
    { name: `the binary (${binary})`, command: join(dist, binary), env },
    {
      name: '`orvane-mcp` after `npm install -g`', command: 'orvane-mcp',
      env: { ...env, PATH: `${join(global, 'bin')}:${env.PATH}` },
    },
    { name: `\`npx -y orvane-mcp\` (Node.js ${node})`, command: 'npx', args: ['-y', 'orvane-mcp'], cwd: local, env },
    {
      name: `\`npx -y orvane-mcp\`, installed with --ignore-scripts (the launcher, Node.js ${node})`,
      command: 'npx', args: ['-y', 'orvane-mcp'], cwd: kept, env,
    },
    {
      name: `the Node.js launcher itself (Node.js ${node})`, command: process.execPath,
      args: [join(kept, 'node_modules/orvane-mcp/bin/orvane-mcp.js')], env,
    },
  ];
}

async function main(argv) {
  const rounds = Number(argv.shift());
  let ways;
  let scratch;
  if (argv[0] === '--dist' && argv.length === 2) {
    scratch = mkdtempSync(join(tmpdir(), 'orvane-launch-'));
    ways = releaseWays(resolve(argv[1]), scratch);
  } else {
    let cwd;
    if (argv[0] === '--cwd') [, cwd] = argv.splice(0, 2);
    if (argv.shift() === '--' && argv.length > 0) {
      ways = [{ name: argv.join(' '), command: argv[0], args: argv.slice(1), cwd }];
    }
  }
  if (!ways || !(rounds > 0)) {
    console.error('usage: node bench/launch.mjs ROUNDS [--cwd DIR] -- COMMAND [ARGS...]\n' +
      '       node bench/launch.mjs ROUNDS --dist DIR');
    process.exit(2);
  }
  try {
    const runs = ways.map(() => []);
    for (let round = 0; round < rounds; round++) {
      for (const [i, way] of ways.entries()) runs[i].push(await once(way));
    }
    console.log('| started as | initialize answer | processes left | resident memory (VmRSS) | ' +
      'proportional (Pss) | peak (VmHWM) |');
    console.log('|---|---|---|---|---|---|');
    for (const [i, way] of ways.entries()) {
      const s = summary(runs[i]);
      console.log(`| ${way.name} | ${s.ms} | ${s.processes} | ${s.rss} | ${s.pss} | ${s.hwm} |`);
    }
  } finally {
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  }
}

await main(process.argv.slice(2));
