#!/usr/bin/env bash
# CI step: builds the self-contained release binary and runs the end-to-end
# suite against it. The suite itself is built in build/ as usual; only the
# server it spawns is swapped for dist/orvane-mcp-linux-x86_64 (the test-only
# server with extra tools stays the one from build/).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup.sh
bash scripts/build-release.sh

# build_e2e_tests
source scripts/lib/ccache.sh
source scripts/lib/e2e.sh
build_e2e_tests

ORVANE_MCP_BINARY="$PWD/dist/orvane-mcp-linux-x86_64" ./build/tests/e2e_tests --gtest_brief=1
