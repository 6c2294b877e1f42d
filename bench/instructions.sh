#!/usr/bin/env bash
# Instructions per request (callgrind), the steadiest figure this machine
# gives: the same input always costs the same count, whatever else runs.
# Not a test.
#
#   bash bench/instructions.sh [-n N] BINARY [BINARY...]
#
# For each binary and each kind of request, two runs under callgrind: the
# handshake and one request, then the handshake and N requests (default
# 2,000), all written at once; (I(N) - I(1)) / (N - 1) is what one more
# request costs once the server is warm. "start+initialize" is the whole
# process for the handshake alone. tools/call goes to bench/fake_api over
# HTTP (built into bench/build/ like bench/run.sh does), the token cache
# warmed first so no run fetches a token.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/build
n=2000
if [ "${1:-}" = "-n" ]; then
  n=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-n N] BINARY [BINARY...]" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "needs valgrind" >&2; exit 1; }
mkdir -p "$out"

# build_fake_api
source bench/fake.sh
build_fake_api "$out"

work=$(mktemp -d)
coproc FAKE { exec "$out/fake_api" "$out/cert.pem" "$out/key.pem"; }
trap 'exec {FAKE[1]}>&-; wait "$FAKE_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r urls <&"${FAKE[0]}"
http=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["http"])' "$urls")

# The inputs: the legacy handshake, then the requests of one kind.
python3 - "$work" "$n" <<'EOF'
import sys
work, n = sys.argv[1], int(sys.argv[2])
init = ('{"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2024-11-05",'
        '"capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}\n'
        '{"jsonrpc":"2.0","method":"notifications/initialized"}\n')
meta = ('"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",'
        '"io.modelcontextprotocol/clientCapabilities":{}}')
kinds = {
    "ping": ("ping", None),
    "tools/list": ("tools/list", None),
    "tools/call": ("tools/call", '{"name":"get_user_info","arguments":{}}'),
    "modern tools/list": ("tools/list", "{" + meta + "}"),
    "modern tools/call": ("tools/call", '{"name":"get_user_info","arguments":{},' + meta + "}"),
    "modern server/discover": ("server/discover", "{" + meta + "}"),
}
with open(f"{work}/start.in", "w") as f:
    f.write(init)
with open(f"{work}/kinds", "w") as f:
    for i, (kind, (method, params)) in enumerate(kinds.items()):
        f.write(f"{i} {kind}\n")
        for count in (1, n):
            with open(f"{work}/{i}.{count}.in", "w") as g:
                g.write(init)
                for rid in range(1, count + 1):
                    g.write('{"jsonrpc":"2.0","id":%d,"method":"%s"' % (rid, method))
                    g.write((',"params":' + params if params else "") + "}\n")
EOF

# Total instructions of one run of $1 with input $2.
count() {
  local file=$work/cg.out
  env -i PATH=/usr/bin:/bin APP_ID=bench-app APP_SECRET=bench-secret SOURCE_DIR="$work/src" \
    TOKEN_CACHE_KEY=0123456789abcdef01234567 OPENAPI_HOST="$http" \
    valgrind --tool=callgrind --callgrind-out-file="$file" "$1" <"$2" >/dev/null 2>"$work/vg.err" ||
    { cat "$work/vg.err" >&2; exit 1; }
  sed -n 's/^summary: //p' "$file"
}

printf '| request (instructions, N=%d) |' "$n"
for binary in "$@"; do printf ' %s |' "$binary"; done
printf '\n|---|'
for _ in "$@"; do printf -- '---|'; done
printf '\n'
# The token cache, written by a first call, serves every later run.
mkdir -p "$work/src"
for binary in "$@"; do count "$binary" "$work/2.1.in" >/dev/null; done

printf '| start+initialize |'
for binary in "$@"; do printf ' %s |' "$(count "$binary" "$work/start.in")"; done
printf '\n'
while read -r i kind; do
  printf '| %s |' "$kind"
  for binary in "$@"; do
    one=$(count "$binary" "$work/$i.1.in")
    many=$(count "$binary" "$work/$i.$n.in")
    printf ' %d |' $(((many - one) / (n - 1)))
  done
  printf '\n'
done <"$work/kinds"
