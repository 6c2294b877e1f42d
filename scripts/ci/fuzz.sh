#!/usr/bin/env bash
# CI step: every libFuzzer target of tests/fuzz for a short bounded time
# (default 30 s each, or the first argument); scripts/fuzz.sh does the work.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec bash scripts/fuzz.sh "${1:-30}"
