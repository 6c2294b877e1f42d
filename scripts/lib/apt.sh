# shellcheck shell=bash
# Installs missing Debian packages for the scripts that need more than
# scripts/setup.sh provides. Sourced, not run; needs bash.
#
#   ensure_packages PKG...   installs those of PKG that are not installed yet
#                            (PKG may carry an architecture: libssl-dev:arm64);
#                            runs apt-get update first, only when something is
#                            missing; waits for another apt run's lock; uses
#                            sudo when not root

_apt_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local lock=(-o DPkg::Lock::Timeout=600)
  _apt_sudo env DEBIAN_FRONTEND=noninteractive apt-get "${lock[@]}" -qq update >&2
  _apt_sudo env DEBIAN_FRONTEND=noninteractive apt-get "${lock[@]}" -y -qq install \
    --no-install-recommends "${missing[@]}" >&2
}
