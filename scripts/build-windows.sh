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

# Debian source version; when the archive does not serve it, the newest
# source it does serve is built instead and named on stderr
# (scripts/lib/debian-source.sh).
CURL_VERSION=7.88.1-10+deb12u15

host=x86_64-w64-mingw32
build_dir="$root/build-windows"
with_tests=OFF
[ "${1:-}" = "--tests" ] && with_tests=ON

step="starting"
log=""
trap 'echo "build-windows: failed while ${step}${log:+ (log: $log)}" >&2' ERR

# ensure_packages, debian_source_fetch, dep_*, brotli_source, ccache_launcher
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
  cd "$work/src"
  # Only what HTTPS with Schannel needs: fewer protocols means less to
  # compile, and only lib/ is built.
  ./configure --host=$host --prefix="$prefix" \
    --with-schannel --without-openssl --disable-shared --enable-static \
    --disable-dependency-tracking --disable-manual --disable-ldap --disable-ldaps \
    --disable-ftp --disable-file --disable-dict --disable-gopher --disable-imap \
    --disable-pop3 --disable-rtsp --disable-smb --disable-smtp --disable-telnet \
    --disable-tftp --disable-mqtt --without-libpsl --without-zlib --without-brotli \
    --without-zstd --without-nghttp2 --without-libidn2 --without-libssh2 \
    --without-librtmp >"$log" 2>&1
  make -C lib -j"$(nproc)" >>"$log" 2>&1
  make -C lib install >>"$log" 2>&1
  make -C include install >>"$log" 2>&1
  install -D -m644 libcurl.pc "$prefix/lib/pkgconfig/libcurl.pc"
  cd "$root"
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

step="building libcurl $CURL_VERSION"
prefix=$(dep_lookup curl "$CURL_VERSION")
[ -n "$prefix" ] || build_curl "$CURL_VERSION"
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
