#!/usr/bin/env bash
# Longer fuzzing runs than CI's: every target for the given seconds (default
# 600). Inputs found on the way accumulate in build-fuzz/corpus/, so repeated
# runs go on where the last one stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/ci/fuzz.sh "${1:-600}"
