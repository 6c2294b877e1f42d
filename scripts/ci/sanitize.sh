#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leak checks on) and
# UndefinedBehaviorSanitizer into its own build directory and runs the whole
# test suite there. Any sanitizer report fails the run: every error halts the
# process that hit it, and a test that sees its child die fails.
#   ORVANE_SANITIZE_DIR  build directory (default build-sanitize)
#   CXX                  compiler (default g++; clang++ works as well)
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/setup.sh
# ensure_packages, ccache_launcher
source scripts/lib/apt.sh
source scripts/lib/ccache.sh

dir="${ORVANE_SANITIZE_DIR:-build-sanitize}"
cxx="${CXX:-g++}"
# g++ brings its sanitizer runtimes along; clang needs its own package of them.
if [[ "$cxx" == *clang* ]]; then ensure_packages clang libclang-rt-dev; fi
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# g++ 12 at -O1 with AddressSanitizer sees uninitialised reads inside
# libstdc++'s <regex> that its normal builds do not; the sanitizers
# themselves check for real ones at run time.
if [[ "$cxx" != *clang* ]]; then sanitize+=" -Wno-maybe-uninitialized"; fi
ccache_launcher

start=$(date +%s)
# -O1 keeps the build and the instrumented run quick while the reports still
# carry usable stacks.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="-O1 $sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
built=$(date +%s)

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
echo "sanitized build: $((built - start)) s, tests: $(($(date +%s) - built)) s"
