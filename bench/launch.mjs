// How much a way of starting the server costs before its first answer:
// spawn -> initialize answer, and the memory of every process the start
// leaves running beside it (npx and the npm launcher keep Node.js processes).
//   node bench/launch.mjs ROUNDS [--cwd DIR] -- COMMAND [ARGS...]
// Prints, as medians over the rounds: the time to the answer, the number of
// processes in the tree, the sum of their resident memory (VmRSS) and of
// their peak resident memory (VmHWM), read from /proc once the answer came.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { createInterface } from 'node:readline';

const initialize = JSON.stringify({
  jsonrpc: '2.0', id: 1, method: 'initialize',
  params: { protocolVersion: '2024-11-05', capabilities: {}, clientInfo: { name: 'bench', version: '1' } },
});

function status(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number((text.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm')) ?? [0, 0])[1]);
    return { ppid: field('PPid'), rss: field('VmRSS'), hwm: field('VmHWM') };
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

async function once(command, args, cwd) {
  const start = process.hrtime.bigint();
  const child = spawn(command, args, { cwd, stdio: ['pipe', 'pipe', 'ignore'] });
  child.stdin.write(`${initialize}\n`);
  const lines = createInterface({ input: child.stdout });
  let answered = false;
  for await (const line of lines) if ((answered = line.includes('"id":1'))) break;
  if (!answered) throw new Error(`${command} ended without answering initialize`);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const members = tree(child.pid);
  const exited = new Promise((resolve) => child.on('exit', resolve));
  child.stdin.end();
  await exited;
  const sum = (key) => members.reduce((total, p) => total + p[key], 0) / 1024;
  return { ms, processes: members.length, rss: sum('rss'), hwm: sum('hwm') };
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const argv = process.argv.slice(2);
const rounds = Number(argv.shift());
let cwd;
if (argv[0] === '--cwd') [, cwd] = argv.splice(0, 2);
if (argv.shift() !== '--' || !(rounds > 0) || argv.length === 0) {
  console.error('usage: node bench/launch.mjs ROUNDS [--cwd DIR] -- COMMAND [ARGS...]');
  process.exit(2);
}
const runs = [];
for (let i = 0; i < rounds; i++) runs.push(await once(argv[0], argv.slice(1), cwd));
const pick = (key) => median(runs.map((r) => r[key]));
console.log(`${argv.join(' ')}: initialize answer after ${pick('ms').toFixed(1)} ms ` +
  `[${Math.min(...runs.map((r) => r.ms)).toFixed(1)}-${Math.max(...runs.map((r) => r.ms)).toFixed(1)}], ` +
  `${pick('processes')} processes, RSS ${pick('rss').toFixed(1)} MiB, peak RSS ${pick('hwm').toFixed(1)} MiB`);
