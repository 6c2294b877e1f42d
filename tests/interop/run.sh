#!/usr/bin/env bash
# Runs the real MCP clients against the server.
#   run.sh install       installs the clients pinned by package-lock.json into
#                        node_modules/ here (git-ignored), only when the lock
#                        file or Node.js changed since the last install
#   run.sh test FILE...  runs those test files with Node's test runner
# The test mode wants ORVANE_MCP_BINARY and ORVANE_FAKE_OPEN_API in the environment.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

install() {
  command -v npm >/dev/null || { echo "npm is missing: run scripts/setup.sh" >&2; exit 1; }
  local stamp="$here/node_modules/.installed-from"
  local want
  want="$(node --version) $(sha256sum "$here/package-lock.json" | cut -d' ' -f1)"
  # Two test runs (a normal and a sanitized build) may install at once.
  exec 9>"${TMPDIR:-/tmp}/orvane-interop-install.lock"
  flock 9
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    echo "interop clients already installed"
    return
  fi
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$want" >"$stamp"
}

case "${1:-}" in
  install) install ;;
  test)
    shift
    [ $# -gt 0 ] || { echo "usage: $0 test FILE..." >&2; exit 2; }
    # Outside the repository, so that no config.toml of the developer's leaks in.
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    cd "$work"
    files=()
    for f in "$@"; do files+=("$here/$f"); done
    node --test --test-reporter=tap "${files[@]}"
    ;;
  *)
    echo "usage: $0 install | test FILE..." >&2
    exit 2
    ;;
esac
