# shellcheck shell=bash
# Debian source packages for the scripts that build pinned dependencies from
# them (build-release.sh, build-windows.sh). Sourced, not run; needs bash.
# Brings scripts/lib/apt.sh along.
#
#   debian_source_prepare   a deb-src stanza for bookworm, bookworm-updates and
#                           bookworm-security (added once, beside the machine's
#                           own sources, when no deb-src line is active), the
#                           package lists updated once per run, and dpkg-dev
#   debian_source_fetch NAME WANT DIR
#                           downloads source package NAME, version WANT when
#                           the archive serves it, and unpacks it into DIR (which
#                           must not exist yet); sets debian_source_version to
#                           the version unpacked
#
# The fallback: an archive may drop a superseded version, and the security
# archive may list a source version whose files it does not serve (brotli
# 1.0.9-2+deb12u1 in 2026). Then the versions the archive lists are tried
# newest first, and the one built instead is named on stderr.
#
# Messages start with the calling script's name, e.g. "build-windows: ".

# shellcheck source=scripts/lib/apt.sh
source "$(dirname "${BASH_SOURCE[0]}")/apt.sh"

debian_source_version=""

_debian_source_say() {
  printf '%s: %s\n' "$(basename "$0" .sh)" "$*" >&2
}

debian_source_prepare() {
  if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    _debian_source_say "adding Debian source archives to apt"
    as_root tee /etc/apt/sources.list.d/orvane-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    apt_sources_changed
  fi
  apt_update
  # dpkg-source, to unpack.
  ensure_packages dpkg-dev
}

# The suites whose source lists carry version $2 of $1, space-separated.
_debian_source_suites() {
  apt-cache madison "$1" | awk -F'|' -v pkg="$1" -v v="$2" '
    { gsub(/ /, "", $1); gsub(/ /, "", $2); n = split($3, w, " ") }
    $1 == pkg && $2 == v && w[n] == "Sources" { split(w[2], s, "/"); print s[1] }' |
    sort -u | paste -sd' '
}

debian_source_fetch() {
  local name=$1 want=$2 dir=$3 work suites requests request log s
  debian_source_prepare
  work=$(mktemp -d)
  log=$work/apt.log
  # apt's download user cannot enter a private scratch directory.
  local fetch=(-qq)
  [ "$(id -u)" -eq 0 ] && fetch+=(-o APT::Sandbox::User=root)
  # The pin, then each suite's own version, newest first. "name=version"
  # cannot ask for an older one: where a binary package has the source's
  # name, apt turns it into the newest source again.
  suites=$(apt-cache madison "$name" | awk -F'|' -v pkg="$name" '
    { gsub(/ /, "", $1); gsub(/ /, "", $2); n = split($3, w, " ") }
    $1 == pkg && w[n] == "Sources" { split(w[2], s, "/"); print $2 "\t" s[1] }' |
    sort -t$'\t' -k1,1Vr | awk -F'\t' '!seen[$2]++ { print $2 }')
  requests=$(printf '%s=%s\n' "$name" "$want"; for s in $suites; do echo "$name/$s"; done)
  debian_source_version=""
  for request in $requests; do
    rm -f "$work"/*.dsc
    if (cd "$work" && apt-get "${fetch[@]}" source --download-only "$request") >"$log" 2>&1; then
      debian_source_version=$(sed -n 's/^Version: //p' "$work"/*.dsc)
      break
    fi
  done
  if [ -z "$debian_source_version" ]; then
    _debian_source_say "no source of $name could be downloaded (tried: $(paste -sd' ' <<<"$requests")); apt said:"
    tail -n 5 "$log" >&2
    rm -rf "$work"
    return 1
  fi
  local security
  suites=$(_debian_source_suites "$name" "$debian_source_version")
  if [ "$debian_source_version" != "$want" ]; then
    local why="not in the archive" listed_by
    listed_by=$(_debian_source_suites "$name" "$want")
    [ -z "$listed_by" ] || why="listed by $listed_by, but its files are not served"
    _debian_source_say "NOTE: $name $want cannot be downloaded ($why); building $debian_source_version from ${suites:-the archive} instead"
  elif [[ "$suites" != *-security* ]]; then
    security=$(apt-cache madison "$name" | awk -F'|' -v pkg="$name" '
      { gsub(/ /, "", $1); gsub(/ /, "", $2) } $1 == pkg && $3 ~ /-security.* Sources/ { print $2 }' |
      sort -uV | paste -sd' ')
    _debian_source_say "NOTE: the security archive does not carry $name $want (it has: ${security:-nothing})"
  fi
  _debian_source_say "$name $debian_source_version from ${suites:-the archive}"
  # apt has checked the files against the archive's signed lists.
  dpkg-source -x --no-check "$work"/*.dsc "$dir" >"$log" 2>&1 || {
    _debian_source_say "unpacking $name $debian_source_version failed:"
    tail -n 5 "$log" >&2
    rm -rf "$work"
    return 1
  }
  rm -rf "$work"
}
