#!/usr/bin/env bash
# CI step: every fuzz target of tests/fuzz for a short bounded time.
set -euo pipefail
exec bash "$(dirname "$0")/../fuzz.sh" "${FUZZ_SECONDS:-30}" "$@"
