#!/usr/bin/env python3
"""Upload throughput: upload_file of one file to a loopback store against
`curl -T` of the same file to the same store, alternating round by round in
one run. Started by bench/upload.sh, which builds the store.

Throughput is the store's own clock, first body byte to last, so both sides
are timed alike; the CPU column is the whole process's user and system time
(the server's includes its start-up and the create_upload_url call).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

KEY = "0123456789abcdef01234567"


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--server", action="append", required=True, help="NAME=BINARY")
    parser.add_argument("--store", required=True)
    parser.add_argument("--curl", default="curl")
    parser.add_argument("--mib", type=int, default=1024, help="file size in MiB")
    parser.add_argument("--rounds", type=int, default=5)
    return parser.parse_args()


def cpu_of(pid):
    _, status, usage = os.wait4(pid, 0)
    return usage.ru_utime + usage.ru_stime, status


def put_line(store):
    while True:
        line = store.stdout.readline().decode()
        if not line:
            raise SystemExit("the store ended")
        if line.startswith("put "):
            _, size, ns = line.split()
            return int(size), int(ns)


def run_server(binary, folder, port, store):
    env = {"PATH": "/usr/bin:/bin", "APP_ID": "bench", "APP_SECRET": "bench-secret",
           "TOKEN_CACHE_KEY": KEY, "OPENAPI_HOST": "http://127.0.0.1:%d" % port,
           "SOURCE_DIR": folder, "TOOLS_EXTRAS": "on", "UPLOAD_ROOTS": folder}
    started = time.perf_counter()
    proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env, cwd=folder, bufsize=0)
    proc.stdout.readline()  # the banner
    call = {"jsonrpc": "2.0", "id": 1, "method": "tools/call",
            "params": {"name": "upload_file", "arguments": {"path": "bench.bin"}}}
    proc.stdin.write((json.dumps(call) + "\n").encode())
    answer = json.loads(proc.stdout.readline())
    wall = time.perf_counter() - started
    result = answer.get("result")
    if result is None or result.get("isError"):
        raise SystemExit("upload_file failed: %s" % answer)
    proc.stdin.close()
    cpu, _ = cpu_of(proc.pid)
    size, ns = put_line(store)
    return size, ns, wall, cpu


def run_curl(curl, path, port, store):
    url = "http://127.0.0.1:%d/bucket/bench.bin?Signature=bench" % port
    started = time.perf_counter()
    proc = subprocess.Popen([curl, "-sS", "-o", "/dev/null", "-T", path, url])
    cpu, status = cpu_of(proc.pid)
    wall = time.perf_counter() - started
    if status != 0:
        raise SystemExit("curl failed")
    size, ns = put_line(store)
    return size, ns, wall, cpu


def cell(values, unit):
    return "%.0f %s [%.0f–%.0f]" % (statistics.median(values), unit, min(values), max(values))


def main():
    args = parse_args()
    servers = [entry.split("=", 1) for entry in args.server]
    store = subprocess.Popen([args.store], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    port = int(store.stdout.readline())
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.bin")
        with open(path, "wb") as f:
            f.truncate(args.mib << 20)
        runs = {name: [] for name, _ in servers}
        runs["curl -T"] = []
        for _ in range(args.rounds):
            for name, binary in servers:
                runs[name].append(run_server(binary, folder, port, store))
            runs["curl -T"].append(run_curl(args.curl, path, port, store))
        store.stdin.close()
        store.wait()
    mib = args.mib
    curl_rate = statistics.median(mib / (ns / 1e9) for _, ns, _, _ in runs["curl -T"])
    print("upload of a %d MiB file to a loopback store, %d rounds (median [min–max])" %
          (mib, args.rounds))
    print()
    print("| sender | throughput (store's clock) | wall | CPU | throughput / curl -T |")
    print("|---|---|---|---|---|")
    for name, rows in runs.items():
        rates = [mib / (ns / 1e9) for size, ns, _, _ in rows]
        if any(size != mib << 20 for size, _, _, _ in rows):
            raise SystemExit("%s: the store got a short body" % name)
        print("| %s | %s | %s | %s | %.2f× |" % (
            name, cell(rates, "MiB/s"), cell([w * 1000 for _, _, w, _ in rows], "ms"),
            cell([c * 1000 for _, _, _, c in rows], "ms"), statistics.median(rates) / curl_rate))


if __name__ == "__main__":
    sys.exit(main())
