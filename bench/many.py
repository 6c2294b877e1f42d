#!/usr/bin/env python3
"""Starts N servers at once, has each answer initialize and tools/list, and
reports how many answered and the memory each takes (PSS from
/proc/PID/smaps_rollup, taken while all of them are still running).

    many.py N BINARY
"""
import os
import resource
import selectors
import statistics
import sys
import tempfile
import time

REQUESTS = (b'{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05",'
            b'"capabilities":{},"clientInfo":{"name":"many","version":"1"}}}\n'
            b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n'
            b'{"jsonrpc":"2.0","id":2,"method":"tools/list"}\n')
LIST_ANSWER = b'{"jsonrpc":"2.0","id":2,"result":{"tools":['
TIMEOUT_S = 300


def check_limits(n):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    fds = resource.getrlimit(resource.RLIMIT_NOFILE)[0]
    need = 2 * n + 64
    if fds < need:
        sys.exit("%d servers need about %d file descriptors; the limit is %d (ulimit -n)" % (n, need, fds))
    with open("/proc/sys/kernel/pid_max") as f:
        pid_max = int(f.read())
    running = len([d for d in os.listdir("/proc") if d.isdigit()])
    if running + n + 64 > pid_max:
        sys.exit("%d servers beside %d running processes exceed pid_max %d" % (n, running, pid_max))


def pss_kib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for row in f:
            if row.startswith("Pss:"):
                return int(row.split()[1])
    return 0


def main():
    n, binary = int(sys.argv[1]), os.path.abspath(sys.argv[2])
    check_limits(n)
    workdir = tempfile.mkdtemp(prefix="orvane-many-")  # no config file, no token cache
    env = {"PATH": "/usr/bin:/bin", "SOURCE_DIR": workdir}
    selector = selectors.DefaultSelector()
    servers = []  # [pid, stdin fd, stdout fd, bytes read so far, answered]

    start = time.monotonic()
    failed_spawns = 0
    for _ in range(n):
        child_in, to_child = os.pipe2(os.O_CLOEXEC)
        from_child, child_out = os.pipe2(os.O_CLOEXEC)
        try:
            pid = os.posix_spawn(binary, [binary], env, file_actions=[
                (os.POSIX_SPAWN_DUP2, child_in, 0),
                (os.POSIX_SPAWN_DUP2, child_out, 1),
                (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)])
        except OSError as error:
            failed_spawns += 1
            print("spawn failed: %s" % error, file=sys.stderr)
            for fd in (child_in, to_child, from_child, child_out):
                os.close(fd)
            continue
        os.close(child_in)
        os.close(child_out)
        os.write(to_child, REQUESTS)
        server = [pid, to_child, from_child, b"", False]
        servers.append(server)
        selector.register(from_child, selectors.EVENT_READ, server)
    spawned_s = time.monotonic() - start

    waiting = len(servers)
    deadline = start + TIMEOUT_S
    while waiting and time.monotonic() < deadline:
        for key, _ in selector.select(timeout=1):
            server = key.data
            chunk = os.read(server[2], 1 << 16)
            server[3] += chunk
            done = LIST_ANSWER in server[3] and server[3].endswith(b"\n")
            if done or not chunk:
                server[4] = done
                selector.unregister(server[2])
                waiting -= 1
    answered_s = time.monotonic() - start

    # Every server is still running here: each waits on its open stdin.
    pss = [pss_kib(s[0]) for s in servers if s[4]]
    for s in servers:
        os.close(s[1])
    for s in servers:
        os.waitpid(s[0], 0)
        os.close(s[2])
    os.rmdir(workdir)

    answered = sum(1 for s in servers if s[4])
    print("binary:            %s" % binary)
    print("servers started:   %d of %d (spawning took %.1f s)" % (len(servers), n, spawned_s))
    print("answered tools/list: %d (all answers in %.1f s)" % (answered, answered_s))
    if pss:
        print("PSS per server:    median %.2f MiB, mean %.2f MiB, max %.2f MiB; total %.0f MiB" % (
            statistics.median(pss) / 1024, statistics.mean(pss) / 1024, max(pss) / 1024,
            sum(pss) / 1024))
    sys.exit(0 if answered == n else 1)


if __name__ == "__main__":
    main()
