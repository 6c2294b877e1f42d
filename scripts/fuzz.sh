#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into build-fuzz/ and
# runs each for a bounded time from its seed corpus and dictionary.
#   scripts/fuzz.sh [SECONDS [TARGET...]]
# SECONDS per target (default 600); TARGETs by name without "fuzz_" (default:
# all), as many at once as there are cores. Fails on any crash, leak or
# sanitizer report; the failing input is kept under build-fuzz/artifacts/.
# Inputs found on the way accumulate in build-fuzz/corpus/, so repeated runs
# go on where the last one stopped. The Brotli decoder is the shipped one,
# built from source with the same instrumentation as the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true

bash scripts/setup.sh
# ensure_packages, dep_*, brotli_source, ccache_launcher
source scripts/lib/apt.sh
source scripts/lib/dep-cache.sh
source scripts/lib/brotli.sh
source scripts/lib/ccache.sh
compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
  ensure_packages libclang-rt-14-dev
command -v clang++-14 >/dev/null || ensure_packages clang-14

ccache_launcher
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DORVANE_FUZZ=ON -DORVANE_BUILD_TESTS=OFF -DORVANE_BROTLI_SOURCE_DIR="$(brotli_source)" \
  "${launcher[@]}" >/dev/null
targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do targets+=("fuzz_${name#fuzz_}"); done
else
  for source in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
# Runs one target for the bounded time; its log stays in build-fuzz/NAME.log.
run_target() {
  local target=$1 name=${1#fuzz_}
  # New inputs go to a scratch corpus, so the seeds in the repository stay as written.
  local work="build-fuzz/corpus/$name"
  mkdir -p "$work" "tests/fuzz/corpus/$name"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="build-fuzz/artifacts/$name-")
  if [ -f "tests/fuzz/$name.dict" ]; then args+=(-dict="tests/fuzz/$name.dict"); fi
  "build-fuzz/fuzz/$target" "${args[@]}" "$work" "tests/fuzz/corpus/$name" >"build-fuzz/$name.log" 2>&1
}

# The targets share nothing but the build, so as many run at once as there
# are cores (each is single-threaded); the time per target stays the same.
jobs=$(nproc)
declare -A running=()
failed=()
# Waits for one running target and records it if it failed.
reap_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  if [ "$status" -ne 0 ]; then failed+=("${running[$pid]}"); fi
  unset "running[$pid]"
}
for target in "${targets[@]}"; do
  while [ "${#running[@]}" -ge "$jobs" ]; do reap_one; done
  echo "== $target: ${seconds} s"
  run_target "$target" &
  running[$!]=$target
done
while [ "${#running[@]}" -gt 0 ]; do reap_one; done

for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  echo "== $target"
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+\s+DONE' "build-fuzz/$name.log" || true
done
for target in "${failed[@]}"; do
  tail -n 60 "build-fuzz/${target#fuzz_}.log"
  echo "$target failed; input kept under build-fuzz/artifacts/" >&2
done
[ "${#failed[@]}" -eq 0 ]
