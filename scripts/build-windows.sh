#!/usr/bin/env bash
# Cross-builds build-windows/orvane-mcp.exe (x86-64 console program, static,
# stripped) on Debian 12. Installs what is missing, builds the pinned
# dependencies once into a cache outside the clone, keyed by version
# (scripts/lib/dep-cache.sh, area "windows"). The Brotli decoder is compiled
# by the build itself from scripts/lib/brotli.sh's source.
# With --tests it also cross-builds the unit tests into build-windows/.
# Non-interactive; every failure ends with one line naming the step.
set -Eeuo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD

host=x86_64-w64-mingw32
build_dir="$root/build-windows"
with_tests=OFF
[ "${1:-}" = "--tests" ] && with_tests=ON

step="starting"
log=""
trap 'echo "build-windows: failed while ${step}${log:+ (log: $log)}" >&2' ERR

# ensure_packages, debian_source_fetch, dep_*, brotli_source, ccache_launcher,
# CURL_PIN (the Debian source version), curl_build
source "$root/scripts/lib/curl.sh"
source "$root/scripts/lib/debian-source.sh"
source "$root/scripts/lib/dep-cache.sh"
source "$root/scripts/lib/brotli.sh"
source "$root/scripts/lib/ccache.sh"

step="installing the cross toolchain"
packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake make pkg-config dpkg-dev
  libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  nlohmann-json3-dev libtomlplusplus-dev googletest
)
ensure_packages "${packages[@]}"

build_curl() {
  local want=$1 work
  work=$(mktemp -d)
  log="$work/build.log"
  debian_source_fetch curl "$want" "$work/src"
  got=$debian_source_version
  prefix=$(dep_start curl "$got")
  # Only what HTTPS with Schannel needs.
  curl_build "$work/src" "$prefix" "$log" --host=$host --with-schannel --without-openssl
  install -D -m644 "$work/src/libcurl.pc" "$prefix/lib/pkgconfig/libcurl.pc"
  dep_finish curl "$want" "$got" "curl $got (Debian source package, Schannel, HTTP and HTTPS only)"
  rm -rf "$work"
  log=""
}

build_googletest() {
  local want=$1 work
  work=$(mktemp -d)
  log="$work/build.log"
  prefix=$(dep_start googletest "$want")
  cmake -S /usr/src/googletest -B "$work" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF >"$log" 2>&1
  cmake --build "$work" -j"$(nproc)" >>"$log" 2>&1
  cmake --install "$work" >>"$log" 2>&1
  dep_finish googletest "$want" "$want" "googletest $want (Debian's source, gtest only)"
  rm -rf "$work"
  log=""
}

dep_cache_area windows

step="building libcurl $CURL_PIN"
prefix=$(dep_lookup curl "$CURL_PIN")
[ -n "$prefix" ] || build_curl "$CURL_PIN"
curl_prefix=$prefix

step="fetching the Brotli source $BROTLI_VERSION"
brotli_dir=$(brotli_source)

prefixes="$curl_prefix"
if [ "$with_tests" = ON ]; then
  gtest_version=$(dpkg-query -W -f='${Version}' googletest)
  step="building GoogleTest $gtest_version"
  prefix=$(dep_lookup googletest "$gtest_version")
  [ -n "$prefix" ] || build_googletest "$gtest_version"
  prefixes="$prefixes;$prefix"
fi

step="configuring build-windows"
ccache_launcher
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefixes" \
  -DORVANE_BROTLI_SOURCE_DIR="$brotli_dir" \
  -DORVANE_BUILD_TESTS="$with_tests" "${launcher[@]}" >/dev/null

step="building orvane-mcp.exe"
cmake --build "$build_dir" -j"$(nproc)"

step="checking orvane-mcp.exe"
exe="$build_dir/orvane-mcp.exe"
# Anything but the system's own DLLs would make the program fail to start
# on a machine without them.
imports=$($host-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
for dll in $imports; do
  case "$dll" in
    kernel32.dll|advapi32.dll|user32.dll|ws2_32.dll|crypt32.dll|bcrypt.dll|secur32.dll|\
    msvcrt.dll|shell32.dll|ole32.dll|iphlpapi.dll|normaliz.dll|wldap32.dll|ntdll.dll|\
    api-ms-win-*) ;;
    *) echo "build-windows: $exe imports $dll, which Windows does not ship" >&2; exit 1 ;;
  esac
done
echo "$exe ($(stat -c %s "$exe") bytes; imports: $(echo $imports))"
echo "  with $(dep_what "$curl_prefix")"
echo "  with $(dep_what "$brotli_dir")"
