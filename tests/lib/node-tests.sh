#!/usr/bin/env bash
# Sourced by the test folders that run Node.js tests against pinned npm
# packages (apps/, interop/).

# npm_install_pinned DIR NAME WHAT installs DIR's packages pinned by its
# package-lock.json into DIR/node_modules (git-ignored), only when the lock
# file or Node.js changed since the last install; NAME keeps one folder's
# install lock apart from another's, WHAT is said when nothing had to be done.
npm_install_pinned() {
  local dir="$1" name="$2" what="$3"
  command -v npm >/dev/null || { echo "npm is missing: run scripts/setup.sh" >&2; exit 1; }
  local stamp="$dir/node_modules/.installed-from"
  local want
  want="$(node --version) $(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
  # Two test runs (a normal and a sanitized build) may install at once.
  exec 9>"${TMPDIR:-/tmp}/orvane-$name-install.lock"
  flock 9
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    echo "$what already installed"
    return
  fi
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$want" >"$stamp"
}

# node_tests_outside_repo FILE... runs those test files (absolute paths) with
# Node's test runner from a scratch folder outside the repository, so that no
# config.toml of the developer's leaks in.
node_tests_outside_repo() {
  local work
  work="$(mktemp -d)"
  # shellcheck disable=SC2064 # the folder is known now, not at exit
  trap "rm -rf '$work'" EXIT
  (cd "$work" && node --test --test-reporter=tap "$@")
}
