#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/golden.sh --check
ctest --test-dir build --output-on-failure -j"$(nproc)"
