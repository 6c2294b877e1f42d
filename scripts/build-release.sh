#!/usr/bin/env bash
# Builds dist/orvane-mcp-linux-x86_64: the server linked fully statically with
# libcurl (HTTP and HTTPS only, names resolved by c-ares), OpenSSL, Brotli, the
# C++ runtime and glibc, so that it needs no loader and no shared library: it
# runs on any x86-64 Linux, whatever its C library (glibc of any age, musl).
#
# With --arch aarch64 it cross-builds dist/orvane-mcp-linux-aarch64 the same
# way with Debian's cross toolchain (installed when missing), from the arm64
# builds of the same Debian packages (dpkg's foreign architecture arm64 is
# added when missing). Build folder build-release-aarch64.
#
# The libraries come from Debian bookworm, pinned below (libcurl's pin in
# scripts/lib/curl.sh): libcurl is built from its Debian source package,
# trimmed to what the server uses; OpenSSL is
# Debian's own static archives, taken from its -dev package. Each lands once
# in the dependency cache (scripts/lib/dep-cache.sh, area "linux-static",
# "linux-static-aarch64" for --arch aarch64);
# with a warm cache no package is touched. The Brotli decoder is compiled by
# the build itself from scripts/lib/brotli.sh's source.
#
# A pinned version that the archive no longer carries (Debian drops a
# superseded security update) is replaced by the newest one it does carry, and
# the script says so; the version actually built is in every cache name and in
# the final summary.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD

openssl_pin=3.0.22-1~deb12u2
cares_pin=1.18.1-3+deb12u1

arch=x86_64
if [ "${1:-}" = "--arch" ]; then arch=${2:-}; fi
case "$arch" in
  x86_64) deb_arch=amd64 suffix="" ;;
  aarch64) deb_arch=arm64 suffix=-aarch64 ;;
  *) echo "usage: $0 [--arch x86_64|aarch64]" >&2; exit 2 ;;
esac
triplet=$arch-linux-gnu
cross=no
[ "$(dpkg --print-architecture)" = "$deb_arch" ] || cross=yes

build_dir=$root/build-release$suffix
dist=$root/dist
jobs=$(nproc)

# apt's download user cannot enter a private scratch directory.
apt_fetch=(-qq)
[ "$(id -u)" -eq 0 ] && apt_fetch+=(-o APT::Sandbox::User=root)

# Downloads and source trees live here only while the script runs.
scratch_root=$(mktemp -d)
trap 'rm -rf "$scratch_root"' EXIT

say() { printf 'build-release: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

# ensure_packages, debian_source_prepare, debian_source_fetch, dep_*,
# brotli_source, ccache_launcher, CURL_PIN, curl_build
source "$root/scripts/lib/curl.sh"
source "$root/scripts/lib/debian-source.sh"
source "$root/scripts/lib/dep-cache.sh"
source "$root/scripts/lib/brotli.sh"
source "$root/scripts/lib/ccache.sh"

# --- Debian archive access, only on a cold cache ----------------------------

prepare_apt() {
  # apt fetches a foreign architecture's packages only once dpkg knows it.
  if [ "$cross" = yes ] && ! dpkg --print-foreign-architectures | grep -qx "$deb_arch"; then
    say "adding the foreign architecture $deb_arch to dpkg"
    as_root dpkg --add-architecture "$deb_arch"
    apt_sources_changed
    apt_update
  fi
  debian_source_prepare
  # What unpacking and building libcurl takes beyond the project's own needs.
  ensure_packages dpkg-dev libtool autoconf automake
}

# Prints the version to use: the pin when the archive has it, else the newest
# the archive has, and says on stderr which suite it comes from.
# $1 = "Sources" or "Packages" (here always Packages: source packages come
# through scripts/lib/debian-source.sh), $2 = package, $3 = pin.
resolve_version() {
  local kind=$1 package=$2 pin=$3 rows version suites
  # A foreign architecture's rows name the package with its suffix.
  rows=$(apt-cache madison "$package:$deb_arch" | awk -F'|' -v kind="$kind" -v pkg="$package" -v a="$deb_arch" '
    { gsub(/ /, "", $1); gsub(/ /, "", $2); n = split($3, w, " ") }
    ($1 == pkg || $1 == pkg ":" a) && w[n] == kind { print $2 "\t" w[2] }')
  [ -n "$rows" ] || die "the apt archive has no $package ($kind)"
  version=$pin
  if ! awk -F'\t' -v v="$pin" '$1 == v {found = 1} END {exit !found}' <<<"$rows"; then
    version=$(cut -f1 <<<"$rows" | sort -uV | tail -n1)
    say "NOTE: $package $pin is not in the archive any more; falling back to $version"
  fi
  suites=$(awk -F'\t' -v v="$version" '$1 == v {print $2}' <<<"$rows" | sort -u | paste -sd' ')
  if [[ "$suites" != *-security* ]]; then
    local security
    security=$(awk -F'\t' '$2 ~ /-security/ {print $1}' <<<"$rows" | sort -uV | paste -sd' ')
    say "NOTE: the security archive does not carry $package $version (it has: ${security:-nothing})"
  fi
  say "$package $version from $suites"
  echo "$version"
}

# --- OpenSSL: Debian's static archives -------------------------------------

# Unpacks a -dev package into its cache entry, keeping headers,
# static archives and nothing that could make the linker pick a shared object.
fetch_dev_package() {
  local name=$1 package=$2 pin=$3 version dest scratch
  version=$(resolve_version Packages "$package" "$pin")
  dest=$(dep_lookup "$name" "$version")
  if [ -n "$dest" ]; then
    echo "$dest"
    return
  fi
  say "fetching $package $version"
  scratch=$(mktemp -d -p "$scratch_root")
  (cd "$scratch" && apt-get download "${apt_fetch[@]}" "$package:$deb_arch=$version" >/dev/null)
  dest=$(dep_start "$name" "$version")
  mkdir -p "$dest/include" "$dest/lib"
  dpkg-deb -x "$scratch"/*.deb "$scratch/root"
  # One include directory: the multiarch headers (OpenSSL's configuration.h)
  # join the rest.
  local multiarch=$scratch/root/usr/include/$triplet
  if [ -d "$multiarch" ]; then
    cp -a "$multiarch"/. "$dest/include/"
    rm -rf "$multiarch"
  fi
  cp -a "$scratch/root/usr/include"/. "$dest/include/"
  cp -a "$scratch"/root/usr/lib/"$triplet"/*.a "$dest/lib/"
  dep_finish "$name" "$pin" "$version" "$package $version (Debian binary package, its static archives)"
  rm -rf "$scratch"
  echo "$dest"
}

# --- libcurl from its Debian source package --------------------------------

# The cache entry's name: this flavour (c-ares, no built-in CA places) is not
# the one earlier builds cached as "curl".
curl_entry=curl-cares

build_curl() {
  local openssl_dir=$1 cares_dir=$2 version dest scratch src
  scratch=$(mktemp -d -p "$scratch_root")
  src=$scratch/src
  debian_source_fetch curl "$CURL_PIN" "$src"
  version=$debian_source_version
  dest=$(dep_lookup "$curl_entry" "$version")
  if [ -n "$dest" ]; then
    dep_finish "$curl_entry" "$CURL_PIN" "$version" "$(dep_what "$dest")"
    rm -rf "$scratch"
    echo "$dest"
    return
  fi
  say "building libcurl $version from the Debian source package"
  dest=$(dep_start "$curl_entry" "$version")
  # The series ends with two patches that turn the tree into the GnuTLS and
  # NSS flavours; Debian's OpenSSL flavour is built without them.
  local patch
  for patch in 99_nss.patch 90_gnutls.patch; do
    (cd "$src" && patch -R -p1 -s <"debian/patches/$patch")
  done
  # The patches touch the autotools input; regenerate as Debian's build does.
  (cd "$src" && autoreconf -fi >/dev/null 2>&1)
  local host=()
  [ "$cross" = no ] || host=(--host="$triplet")
  # c-ares reads /etc/resolv.conf and /etc/hosts itself; glibc's resolver
  # in a static program would need the NSS modules of the system it runs on.
  # No CA places are built in: the server finds the system's store itself
  # and names it to libcurl (src/platform/ca_store_posix.cpp).
  curl_build "$src" "$dest" "$scratch/build.log" "${host[@]}" --with-pic \
    --disable-netrc --disable-ntlm-wb --enable-ares="$cares_dir" \
    --with-openssl="$openssl_dir" --without-nghttp3 --without-ngtcp2 --without-libssh \
    --without-gssapi --without-libgsasl \
    --without-ca-bundle --without-ca-path --without-ca-fallback
  rm -f "$dest"/lib/*.la
  dep_finish "$curl_entry" "$CURL_PIN" "$version" \
    "curl $version (Debian source package, built for HTTP and HTTPS only, with c-ares)"
  rm -rf "$scratch"
  echo "$dest"
}

# The normal build's packages: the library targets are found on the system
# first and then re-pointed at the static archives.
bash scripts/setup.sh
[ "$cross" = no ] || ensure_packages "g++-$triplet"

dep_cache_area "linux-static$suffix"
openssl_dir=$(dep_lookup openssl "$openssl_pin")
cares_dir=$(dep_lookup cares "$cares_pin")
curl_dir=$(dep_lookup "$curl_entry" "$CURL_PIN")
if [ -z "$openssl_dir" ] || [ -z "$cares_dir" ] || [ -z "$curl_dir" ]; then
  prepare_apt
  [ -n "$openssl_dir" ] || openssl_dir=$(fetch_dev_package openssl libssl-dev "$openssl_pin")
  [ -n "$cares_dir" ] || cares_dir=$(fetch_dev_package cares libc-ares-dev "$cares_pin")
  [ -n "$curl_dir" ] || curl_dir=$(build_curl "$openssl_dir" "$cares_dir")
fi
brotli_dir=$(brotli_source)

# --- the server ------------------------------------------------------------

ccache_launcher
[ "$cross" = no ] || launcher+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$arch.cmake")
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF \
  -DORVANE_STATIC_RELEASE=ON \
  -DORVANE_STATIC_CURL_DIR="$curl_dir" \
  -DORVANE_STATIC_OPENSSL_DIR="$openssl_dir" \
  -DORVANE_STATIC_CARES_DIR="$cares_dir" \
  -DORVANE_BROTLI_SOURCE_DIR="$brotli_dir" \
  "${launcher[@]}" >/dev/null
cmake --build "$build_dir" --target orvane-mcp -j"$jobs" 2>&1 | tee "$scratch_root/build.log"

# glibc warns, when linking statically, of each function that would load the
# running system's NSS or other modules. These are in the binary but never
# reached by it: getaddrinfo and gethostbyname (OpenSSL's BIO_lookup and
# BIO_gethostbyname; libcurl resolves through c-ares), getservbyname and
# getservbyport_r (c-ares, for a service named by word and for reverse
# lookups: libcurl passes the port as a number and asks nothing in reverse),
# dlopen (OpenSSL's engines and providers, loaded only when an openssl.cnf
# names one). Any other such function fails the build.
unexpected=$(sed -n "s/.*warning: Using '\([a-z_0-9]*\)' in statically linked.*/\1/p" \
  "$scratch_root/build.log" | sort -u |
  grep -vxE 'getaddrinfo|gethostbyname|getservbyname|getservbyport_r|dlopen' || true)
[ -z "$unexpected" ] || die "functions that need the system's shared libraries at run time: $unexpected"

mkdir -p "$dist"
binary=$dist/orvane-mcp-linux-$arch
cp "$build_dir/orvane-mcp" "$binary.tmp"
mv "$binary.tmp" "$binary"

# A program header asking for a loader, or a dynamic section at all, means
# something slipped back to a shared object.
readelf=readelf
[ "$cross" = no ] || readelf=$triplet-readelf
if "$readelf" -lW "$binary" | grep -q 'INTERP'; then die "$binary asks for a loader"; fi
if ! "$readelf" -d "$binary" | grep -q 'There is no dynamic section'; then
  die "$binary has a dynamic section:"$'\n'"$("$readelf" -d "$binary")"
fi

(cd "$dist" && sha256sum orvane-mcp-linux-* >SHA256SUMS)

say "built $binary ($(stat -c %s "$binary") bytes) with:"
for d in "$curl_dir" "$cares_dir" "$openssl_dir" "$brotli_dir"; do say "  $(dep_what "$d")"; done
