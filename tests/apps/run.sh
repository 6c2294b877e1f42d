#!/usr/bin/env bash
# The results view's browser tests.
#   run.sh install   installs playwright-core, the extension's package and
#                    esbuild, pinned by package-lock.json, into node_modules/
#                    here (git-ignored), only when the lock file or Node.js
#                    changed since the last install
#   run.sh test      runs view.test.mjs with Node's test runner
# The test mode wants ORVANE_MCP_BINARY and ORVANE_FAKE_OPEN_API in the
# environment, and Debian's chromium, ffmpeg, sox and espeak-ng on PATH
# (scripts/setup.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# shellcheck source=../lib/node-tests.sh
source "$here/../lib/node-tests.sh"

case "${1:-}" in
  install) npm_install_pinned "$here" apps "browser test packages" ;;
  test)
    for tool in chromium ffmpeg sox soxi espeak-ng; do
      command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
    done
    node_tests_outside_repo "$here/view.test.mjs"
    ;;
  *)
    echo "usage: $0 install | test" >&2
    exit 2
    ;;
esac
