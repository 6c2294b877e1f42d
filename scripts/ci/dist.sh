#!/usr/bin/env bash
# CI step for the release artifacts: builds dist/ (scripts/dist.sh), runs the
# end-to-end suite against the aarch64 binary under qemu-user and the binary
# in an empty root for each system's CA layout, unit-tests the
# npm launcher, and drives the npm packages and the MCP Bundle the way hosts
# start them (tests/dist). Non-interactive; installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
start=$(date +%s)

# ensure_packages
source scripts/lib/apt.sh
# The empty-root test's chroot, namespaces, loopback and certificate hash
# too; wine runs the bundle's Windows entry (cmd.exe and the .exe).
ensure_packages qemu-user-static coreutils util-linux iproute2 openssl wine wine64
bash scripts/setup.sh
bash scripts/dist.sh

# build_e2e_tests
source scripts/lib/ccache.sh
source scripts/lib/e2e.sh
build_e2e_tests orvane-fake-open-api

# The suite starts the server by a path; this one runs the aarch64 binary
# under qemu (the binary is static: no C library of the cross toolchain
# takes part). Every case holds there: qemu passes signals, pipes and exit
# statuses through, and the memory bounds that read /proc (qemu's own figures
# then) leave room enough.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/orvane-mcp-aarch64" <<SH
#!/bin/sh
exec /usr/bin/qemu-aarch64-static "$root/dist/orvane-mcp-linux-aarch64" "\$@"
SH
chmod +x "$work/orvane-mcp-aarch64"
echo "== end-to-end tests against orvane-mcp-linux-aarch64 under qemu"
ORVANE_MCP_BINARY="$work/orvane-mcp-aarch64" ./build/tests/e2e_tests --gtest_brief=1

echo "== orvane-mcp-linux-aarch64 under qemu in an empty root, for each system's CA layout"
bash tests/release/empty_root.sh dist/orvane-mcp-linux-aarch64 aarch64

echo "== the npm launcher"
node --test --test-reporter=tap tests/dist/launcher.test.mjs
ORVANE_MCP_BINARY="$root/dist/orvane-mcp-linux-x86_64" \
  node --test --test-reporter=tap tests/dist/launcher_server.test.mjs

echo "== the npm packages and the bundle as hosts start them"
bash tests/interop/run.sh install
# The prefix of the Windows step, booted if new (wine_prefix_up).
source scripts/lib/wine.sh
wine_prefix_up
if [ "$wine_started_server" = yes ]; then
  trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT
fi
ORVANE_DIST="$root/dist" ORVANE_MCP_BINARY="$root/dist/orvane-mcp-linux-x86_64" \
  ORVANE_FAKE_OPEN_API="$root/build/orvane-fake-open-api" \
  bash tests/interop/run.sh test ../dist/hosts.test.mjs

echo "dist step took $(($(date +%s) - start)) s"
