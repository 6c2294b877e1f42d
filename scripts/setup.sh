#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need.
# Non-interactive, idempotent, and quick when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  nlohmann-json3-dev libcurl4-openssl-dev libbrotli-dev libssl-dev
  libtomlplusplus-dev libgtest-dev libgmock-dev libcpp-httplib-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js and npm run the real MCP clients of tests/interop. A machine may
# already have them from elsewhere than Debian; any will do.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
