#!/usr/bin/env bash
# What one state request of a wait costs the server: wait_for_video on a
# video that never finishes, once with timeout_seconds 0 (one request) and
# once with 20 (six: at once, then after 2, 3, 4.5, 6.75 s and at the
# deadline), the difference divided by the extra requests. In instructions
# (callgrind, the same from run to run) and in CPU time of all the server's
# threads (/proc/PID/task/*/schedstat, taken just before the input closes),
# the median of ROUNDS (default 3) runs. Not a test.
#
#   bash bench/wait_poll.sh [-r ROUNDS] BINARY [BINARY...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/build
rounds=3
if [ "${1:-}" = "-r" ]; then
  rounds=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-r ROUNDS] BINARY [BINARY...]" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "needs valgrind" >&2; exit 1; }
mkdir -p "$out"

# build_fake_api
source bench/fake.sh
build_fake_api "$out"

work=$(mktemp -d)
coproc FAKE { exec "$out/fake_api" "$out/cert.pem" "$out/key.pem" 2>"$work/fake.err"; }
trap 'exec {FAKE[1]}>&-; wait "$FAKE_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r urls <&"${FAKE[0]}"
http=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["http"])' "$urls")

python3 - "$work" "$http" "$rounds" "$@" <<'PY'
import json, os, statistics, subprocess, sys, time
work, http, rounds, binaries = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
env = {"PATH": "/usr/bin:/bin", "APP_ID": "bench-app", "APP_SECRET": "bench-secret",
       "SOURCE_DIR": work, "TOKEN_CACHE_KEY": "0123456789abcdef01234567",
       "OPENAPI_HOST": http, "TOOLS_EXTRAS": "on"}
init = ('{"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2024-11-05",'
        '"capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}\n')

def polls():
    with open(os.path.join(work, "fake.err")) as f:
        return sum(1 for line in f if line.strip() == "video")

def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total

# One wait; the server's CPU and the state requests it made. Under callgrind
# the instructions instead.
def run(binary, timeout, callgrind=False):
    before = polls()
    cmd = [binary]
    out_file = os.path.join(work, "cg.out")
    if callgrind:
        cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}"] + cmd
    server = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=env, text=True)
    server.stdin.write(init + '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":'
                       '{"name":"wait_for_video","arguments":{"id":"v-1","timeout_seconds":%d}}}\n'
                       % timeout)
    server.stdin.flush()
    while True:
        line = server.stdout.readline()
        if not line:
            raise SystemExit(f"{binary}: no answer")
        if '"id":1' in line:
            break
    cpu = None if callgrind else cpu_ns(server.pid)
    server.stdin.close()
    server.wait()
    if callgrind:
        with open(out_file) as f:
            cpu = next(int(l.split()[1]) for l in f if l.startswith("summary:"))
    return cpu, polls() - before

print("| binary | state requests | instructions per request | server CPU per request |")
print("|---|---|---|---|")
for binary in binaries:
    run(binary, 0)  # the token cache, written once
    per_instr, per_cpu = [], []
    for _ in range(rounds):
        i0, p0 = run(binary, 0, True)
        i1, p1 = run(binary, 20, True)
        per_instr.append((i1 - i0) / (p1 - p0))
        c0, q0 = run(binary, 0)
        c1, q1 = run(binary, 20)
        per_cpu.append((c1 - c0) / (q1 - q0))
    print(f"| {binary} | {p1} in 20 s | {statistics.median(per_instr) / 1000:.0f} k "
          f"[{min(per_instr) / 1000:.0f}–{max(per_instr) / 1000:.0f}] | "
          f"{statistics.median(per_cpu) / 1000:.0f} µs [{min(per_cpu) / 1000:.0f}–"
          f"{max(per_cpu) / 1000:.0f}] |")
PY
