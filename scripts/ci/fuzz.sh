#!/usr/bin/env bash
# Builds every libFuzzer target of tests/fuzz with clang 14 (ASan + UBSan)
# into build-fuzz/ and runs each for a bounded time, seconds per target as
# the first argument (default 30). The seed corpora in the repo stay as they
# are: each run works on a scratch copy.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-30}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DORVANE_FUZZ=ON -DORVANE_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for target in build-fuzz/fuzz/fuzz_*; do
  name="$(basename "$target")"
  name="${name#fuzz_}"
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$corpus/"
  dict=()
  [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
  echo "== fuzz_$name: ${seconds}s"
  if ! "$target" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$scratch/$name-" "$corpus" 2>"$scratch/$name.log"; then
    tail -50 "$scratch/$name.log"
    mkdir -p fuzz-artifacts && cp "$scratch/$name-"* fuzz-artifacts/ 2>/dev/null || true
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$scratch/$name.log" || true
done
exit $status
