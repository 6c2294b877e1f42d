#!/usr/bin/env bash
# Starts N servers at once (default 5000), has each answer initialize and
# tools/list, and reports how many answered and the memory per server.
#
#   bash bench/many.sh [N] [BINARY]     BINARY defaults to build/orvane-mcp
#
# Needs about 2 file descriptors per server (ulimit -n) and N free process ids.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-5000}
binary=${2:-build/orvane-mcp}
[ -x "$binary" ] || bash scripts/build.sh
exec python3 bench/many.py "$n" "$binary"
