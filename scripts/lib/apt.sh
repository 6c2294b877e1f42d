# shellcheck shell=bash
# Debian packages for the build scripts. Sourced, not run; needs bash.
#
#   as_root CMD...          runs CMD as root: directly when already root,
#                           else through sudo
#   apt_update              apt-get update, once per run (child scripts
#                           inherit the mark), waiting for another apt run's
#                           lock and retrying while the network is not up yet
#   ensure_packages PKG...  installs those of PKG that are not installed yet,
#                           without recommends; quick and silent when nothing
#                           is missing
#
# Every apt call waits up to ten minutes for the dpkg lock: on a shared
# machine another build or the system's own updates may hold it.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# sudo drops most of the environment; the frontend setting goes on the command.
_apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 -qq "$@"
}

apt_update() {
  [ "${ORVANE_APT_UPDATED:-}" = yes ] && return 0
  local _
  for _ in $(seq 1 60); do
    if _apt_get update >&2; then
      export ORVANE_APT_UPDATED=yes
      return 0
    fi
    sleep 10
  done
  printf '%s: apt-get update kept failing\n' "$(basename "$0" .sh)" >&2
  return 1
}

# Forgets the mark, so that the next apt_update reads newly added sources.
apt_sources_changed() {
  unset ORVANE_APT_UPDATED
}

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

ensure_packages() {
  local p missing=()
  for p in "$@"; do
    package_installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  apt_update
  _apt_get -y install --no-install-recommends "${missing[@]}" >/dev/null
}
