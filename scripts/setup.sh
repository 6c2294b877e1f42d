#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need.
# Non-interactive, idempotent, and quick when everything is already present.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/apt.sh

packages=(
  build-essential cmake pkg-config ccache
  nlohmann-json3-dev libcurl4-openssl-dev libbrotli-dev libssl-dev
  libtomlplusplus-dev libgtest-dev libgmock-dev libcpp-httplib-dev
)
# Node.js and npm run the real MCP clients of tests/interop. A machine may
# already have them from elsewhere than Debian; any will do.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
# The results view's browser tests (tests/apps): the browser, the tools that
# make their short video and speech, and a font with Chinese glyphs for the
# view's texts and its screenshots.
packages+=(chromium ffmpeg sox espeak-ng fonts-wqy-microhei)
ensure_packages "${packages[@]}"
