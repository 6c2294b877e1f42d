#!/usr/bin/env bash
# Writes the golden files tests/data/tools_list.json and
# tests/data/legacy_transcript.txt from the requests in tests/golden, as the
# server built into build/ answers them. With --check nothing is written: the
# files are made aside and the run fails, showing the difference, when they
# are not the committed ones (scripts/test.sh runs it so).
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
[ -f build/CMakeCache.txt ] || bash scripts/build.sh
cmake --build build --target orvane-mcp orvane-golden -j"$(nproc)" >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build/orvane-golden "$PWD/build/orvane-mcp" tests/golden tests/data "$out"

status=0
for file in tools_list.json legacy_transcript.txt; do
  if cmp -s "$out/$file" "tests/data/$file"; then
    continue
  fi
  if $check; then
    echo "tests/data/$file is not what tests/golden gives; run scripts/golden.sh and review:" >&2
    diff -u "tests/data/$file" "$out/$file" | head -40 | cut -c1-300 >&2 || true
    status=1
  else
    cp "$out/$file" "tests/data/$file"
    echo "wrote tests/data/$file"
  fi
done
exit "$status"
