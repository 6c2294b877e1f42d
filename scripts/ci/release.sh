#!/usr/bin/env bash
# CI step: builds the self-contained release binary and runs the end-to-end
# suite against it. The suite itself is built in build/ as usual; only the
# server it spawns is swapped for dist/orvane-mcp-linux-x86_64 (the test-only
# server with extra tools stays the one from build/). Then the binary in an
# empty root with each system's CA layout (tests/release/empty_root.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/setup.sh
# ensure_packages; the empty-root test's chroot, namespaces, loopback and
# certificate hash.
source scripts/lib/apt.sh
ensure_packages coreutils util-linux iproute2 openssl
bash scripts/build-release.sh

# build_e2e_tests
source scripts/lib/ccache.sh
source scripts/lib/e2e.sh
build_e2e_tests orvane-fake-open-api

ORVANE_MCP_BINARY="$PWD/dist/orvane-mcp-linux-x86_64" ./build/tests/e2e_tests --gtest_brief=1

echo "== orvane-mcp-linux-x86_64 in an empty root, for each system's CA layout"
bash tests/release/empty_root.sh dist/orvane-mcp-linux-x86_64
