#!/usr/bin/env bash
# Runs the real MCP clients against the server.
#   run.sh install       installs the clients pinned by package-lock.json into
#                        node_modules/ here (git-ignored), only when the lock
#                        file or Node.js changed since the last install
#   run.sh test FILE...  runs those test files with Node's test runner
# The test mode wants ORVANE_MCP_BINARY and ORVANE_FAKE_OPEN_API in the environment.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# shellcheck source=../lib/node-tests.sh
source "$here/../lib/node-tests.sh"

case "${1:-}" in
  install) npm_install_pinned "$here" interop "interop clients" ;;
  test)
    shift
    [ $# -gt 0 ] || { echo "usage: $0 test FILE..." >&2; exit 2; }
    files=()
    for f in "$@"; do files+=("$here/$f"); done
    node_tests_outside_repo "${files[@]}"
    ;;
  *)
    echo "usage: $0 install | test FILE..." >&2
    exit 2
    ;;
esac
