#!/usr/bin/env bash
# Upload throughput: upload_file against `curl -T` of the same file to the
# same loopback store, alternating, in one run. Not a test: compare the
# ratio within one run only.
#
#   bash bench/upload.sh [--mib 1024] [--rounds 5]
#
# Measures build/orvane-mcp (built first when missing) and, when present,
# dist/orvane-mcp-linux-x86_64; builds the store into bench/build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/build
mkdir -p "$out"
[ -x build/orvane-mcp ] || bash scripts/build.sh
command -v python3 >/dev/null || { echo "bench needs python3" >&2; exit 1; }
command -v curl >/dev/null || { echo "bench needs curl" >&2; exit 1; }
cc -O2 -Wall -Wextra -o "$out/store" bench/store.c

servers=(--server "orvane-mcp=$root/build/orvane-mcp")
[ -x dist/orvane-mcp-linux-x86_64 ] && servers+=(--server "release=$root/dist/orvane-mcp-linux-x86_64")
python3 bench/upload.py "${servers[@]}" --store "$out/store" "$@"
