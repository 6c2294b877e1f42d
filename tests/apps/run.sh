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

install() {
  command -v npm >/dev/null || { echo "npm is missing: run scripts/setup.sh" >&2; exit 1; }
  local stamp="$here/node_modules/.installed-from"
  local want
  want="$(node --version) $(sha256sum "$here/package-lock.json" | cut -d' ' -f1)"
  # Two test runs (a normal and a sanitized build) may install at once.
  exec 9>"${TMPDIR:-/tmp}/orvane-apps-install.lock"
  flock 9
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    echo "browser test packages already installed"
    return
  fi
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$want" >"$stamp"
}

case "${1:-}" in
  install) install ;;
  test)
    for tool in chromium ffmpeg sox soxi espeak-ng; do
      command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
    done
    # Outside the repository, so that no config.toml of the developer's leaks in.
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    cd "$work"
    node --test --test-reporter=tap "$here/view.test.mjs"
    ;;
  *)
    echo "usage: $0 install | test" >&2
    exit 2
    ;;
esac
