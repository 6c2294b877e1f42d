#!/usr/bin/env bash
# CI step for the Windows program: cross-builds orvane-mcp.exe and the unit
# tests (scripts/build-windows.sh --tests), runs those under wine, then runs
# the end-to-end tests (a Linux program) against the .exe files under wine.
# Non-interactive; installs what it needs; dependency builds and the wine
# prefix are cached under ${ORVANE_CACHE:-$HOME/.cache/orvane-mcp}/windows.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
start=$(date +%s)

# ensure_packages
source scripts/lib/apt.sh
# The 64-bit loader is enough for a 64-bit program; without recommends no
# 32-bit wine is pulled in.
ensure_packages wine wine64
bash scripts/setup.sh

bash scripts/build-windows.sh --tests

# The end-to-end suite is a Linux program; it starts the .exe files.
source scripts/lib/ccache.sh
source scripts/lib/e2e.sh
build_e2e_tests

# wine_prefix_up; a server it started is stopped at the end, one already
# serving this prefix is left running.
source scripts/lib/wine.sh
wine_prefix_up
if [ "$wine_started_server" = yes ]; then
  trap 'wineserver -k 2>/dev/null || true' EXIT
fi

passed=0 failed=0 skipped=0 status=0
# Runs one gtest program and adds its counts to the totals.
run_suite() {
  local name=$1 out
  shift
  echo "== $name"
  out=$(mktemp)
  "$@" 2>&1 | tee "$out" || status=1
  local p f s
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$out" | tail -n1)
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$out" | tail -n1)
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$out" | tail -n1)
  passed=$((passed + ${p:-0})) failed=$((failed + ${f:-0})) skipped=$((skipped + ${s:-0}))
  if [ -z "$p$f" ]; then
    echo "windows: $name printed no result" >&2
    status=1
  fi
  rm -f "$out"
}

# Each from its build folder, as ctest runs them: a case that reaches the
# token cache without SOURCE_DIR leaves its lock file in the working directory.
for exe in build-windows/tests/*_tests.exe; do
  run_suite "$(basename "$exe") under wine" \
    env -C "$root/build-windows/tests" wine "$root/$exe" --gtest_brief=1
done

export ORVANE_TEST_LAUNCHER=wine
export ORVANE_TEST_EXE_DIR="$root/build-windows"
run_suite "end-to-end tests against orvane-mcp.exe" build/tests/e2e_tests

echo "windows step took $(($(date +%s) - start)) s"
echo "windows: $passed passed, $failed failed, $skipped skipped"
exit $status
