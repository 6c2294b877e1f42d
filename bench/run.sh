#!/usr/bin/env bash
# The benchmark: this project's server against its own floor programs, in one
# alternating run, as a ratio table. Not a test: figures depend on the machine
# and on what else runs on it; compare ratios within one run only.
#
#   bash bench/run.sh [driver options, e.g. --rounds 5]
#
# Measures build/orvane-mcp (built first when missing) and, when present,
# dist/orvane-mcp-linux-x86_64 (scripts/build-release.sh). Builds the floor
# programs and the fake open API into bench/build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/build
mkdir -p "$out"

[ -x build/orvane-mcp ] || bash scripts/build.sh
command -v python3 >/dev/null || { echo "bench needs python3" >&2; exit 1; }

# The floor answers initialize and tools/list with the server's own bytes.
python3 - "$root/build/orvane-mcp" "$out/floor_answers.h" <<'EOF'
import json, subprocess, sys, tempfile
with tempfile.TemporaryDirectory() as cwd:
    lines = subprocess.run(
        [sys.argv[1]], cwd=cwd, env={"PATH": "/usr/bin:/bin"}, capture_output=True, check=True,
        input=b'{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05",'
              b'"capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}\n'
              b'{"jsonrpc":"2.0","id":2,"method":"tools/list"}\n').stdout.splitlines()
answers = {}
for line in lines:
    if line.startswith(b"{"):
        message = json.loads(line)
        answers[message["id"]] = line[line.index(b'"result":') + 9:-1].decode()
with open(sys.argv[2], "w") as f:
    for name, rid in (("kInitializeResult", 1), ("kToolsListResult", 2)):
        f.write("static const char %s[] = %s;\n" % (name, json.dumps(answers[rid])))
EOF

cflags=(-O2 -Wall -Wextra -I"$out")
cc "${cflags[@]}" -o "$out/floor" bench/floor.c

# The tools/call floor links libcurl the way the release binary does when
# its static libraries are cached, so that loading shared objects does not
# inflate the floor's cold start; otherwise the system's libcurl.
static=${ORVANE_CACHE:-$HOME/.cache/orvane-mcp}/linux-static
# The release binary's libcurl resolves names with c-ares, so the floor links
# both from the same cache.
curl_dir=$(ls -d "$static"/curl-cares-*/ 2>/dev/null | sort -V | tail -n1 || true)
cares_dir=$(ls -d "$static"/cares-*/ 2>/dev/null | sort -V | tail -n1 || true)
openssl_dir=$(ls -d "$static"/openssl-*/ 2>/dev/null | sort -V | tail -n1 || true)
if [ -n "$curl_dir" ] && [ -n "$cares_dir" ] && [ -n "$openssl_dir" ]; then
  cc "${cflags[@]}" -DFLOOR_HTTP -I"$curl_dir/include" -o "$out/floor-call" bench/floor.c \
    "$curl_dir/lib/libcurl.a" "$cares_dir/lib/libcares.a" "$openssl_dir/lib/libssl.a" \
    "$openssl_dir/lib/libcrypto.a" -pthread
  echo "tools/call floor: static libcurl from $curl_dir" >&2
else
  cc "${cflags[@]}" -DFLOOR_HTTP -o "$out/floor-call" bench/floor.c $(pkg-config --cflags --libs libcurl)
  echo "tools/call floor: the system's shared libcurl" >&2
fi

# build_fake_api
source bench/fake.sh
build_fake_api "$out"

# The fake serves until its standard input closes.
coproc FAKE { exec "$out/fake_api" "$out/cert.pem" "$out/key.pem"; }
trap 'exec {FAKE[1]}>&-; wait "$FAKE_PID" 2>/dev/null || true' EXIT
read -r urls <&"${FAKE[0]}"
http=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["http"])' "$urls")
https=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["https"])' "$urls")

servers=(--server "orvane-mcp=$root/build/orvane-mcp")
[ -x dist/orvane-mcp-linux-x86_64 ] && servers+=(--server "release=$root/dist/orvane-mcp-linux-x86_64")
python3 bench/driver.py "${servers[@]}" --floor "$out/floor" --floor-call "$out/floor-call" \
  --http "$http" --https "$https" --ca-file "$out/cert.pem" "$@"
