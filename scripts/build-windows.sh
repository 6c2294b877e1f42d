#!/usr/bin/env bash
# Cross-builds build-windows/orvane-mcp.exe (x86-64 console program, static,
# stripped) on Debian 12. Installs what is missing, builds the pinned
# dependencies once into a cache outside the clone, keyed by version:
#   ${ORVANE_CACHE:-$HOME/.cache/orvane-mcp}/windows/<name>-<version>
# With --tests it also cross-builds the unit tests into build-windows/.
# Non-interactive; every failure ends with one line naming the step.
set -Eeuo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD

# Debian source versions; when the archive does not serve one, the newest
# source it does serve is built instead and named on stderr
# (scripts/lib/debian-source.sh).
CURL_VERSION=7.88.1-10+deb12u15
BROTLI_VERSION=1.0.9-2+deb12u1

host=x86_64-w64-mingw32
cache="${ORVANE_CACHE:-$HOME/.cache/orvane-mcp}/windows"
build_dir="$root/build-windows"
with_tests=OFF
[ "${1:-}" = "--tests" ] && with_tests=ON

step="starting"
log=""
trap 'echo "build-windows: failed while ${step}${log:+ (log: $log)}" >&2' ERR

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Another apt run on the machine holds the lock for a while; wait for it.
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
# debian_apt_update, debian_source_fetch
source "$root/scripts/lib/debian-source.sh"

step="installing the cross toolchain"
packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake make pkg-config dpkg-dev
  libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  nlohmann-json3-dev libtomlplusplus-dev googletest
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  debian_apt_update
  apt_get install --no-install-recommends "${missing[@]}" >/dev/null
fi

# Sets `prefix` to the finished cache entry for $1 at version $2 (or the
# substitute built for it earlier), or to "" when it must be built. An entry
# is finished once its .done marker exists.
find_cached() {
  local name=$1 version=$2
  prefix=""
  if [ -f "$cache/$name-$version/.done" ]; then
    prefix="$cache/$name-$version"
  elif [ -f "$cache/$name-$version.substitute" ]; then
    local other
    other=$(cat "$cache/$name-$version.substitute")
    [ -f "$cache/$name-$other/.done" ] && prefix="$cache/$name-$other"
  fi
  return 0
}

# Marks `prefix` finished and, when `got` differs from the version asked
# for, remembers it as that version's substitute.
finish_entry() {
  local name=$1 want=$2
  touch "$prefix/.done"
  if [ "$got" != "$want" ]; then echo "$got" >"$cache/$name-$want.substitute"; fi
  return 0
}

build_curl() {
  local want=$1 work
  work=$(mktemp -d)
  log="$work/build.log"
  debian_source_fetch curl "$want" "$work/src"
  got=$debian_source_version
  prefix="$cache/curl-$got"
  rm -rf "$prefix"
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
  finish_entry curl "$want"
  rm -rf "$work"
  log=""
}

build_brotli() {
  local want=$1 work f
  work=$(mktemp -d)
  log="$work/build.log"
  debian_source_fetch brotli "$want" "$work/src"
  got=$debian_source_version
  prefix="$cache/brotli-$got"
  rm -rf "$prefix"
  mkdir -p "$prefix/lib" "$prefix/include" "$work/obj"
  cd "$work/src"
  # The decoder only; its own build system would make the tools and the
  # encoder too.
  for f in c/common/*.c c/dec/*.c; do
    $host-gcc -O2 -Ic/include -c "$f" -o "$work/obj/$(basename "${f%.c}").o" >>"$log" 2>&1
  done
  $host-ar rcs "$prefix/lib/libbrotlidec.a" "$work"/obj/*.o
  cp -r c/include/brotli "$prefix/include/"
  cd "$root"
  finish_entry brotli "$want"
  rm -rf "$work"
  log=""
}

build_googletest() {
  local want=$1 work
  work=$(mktemp -d)
  log="$work/build.log"
  got=$want
  prefix="$cache/googletest-$want"
  rm -rf "$prefix"
  cmake -S /usr/src/googletest -B "$work" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF >"$log" 2>&1
  cmake --build "$work" -j"$(nproc)" >>"$log" 2>&1
  cmake --install "$work" >>"$log" 2>&1
  finish_entry googletest "$want"
  rm -rf "$work"
  log=""
}

mkdir -p "$cache"

step="building libcurl $CURL_VERSION"
find_cached curl "$CURL_VERSION"
[ -n "$prefix" ] || build_curl "$CURL_VERSION"
curl_prefix=$prefix

step="building the Brotli decoder $BROTLI_VERSION"
find_cached brotli "$BROTLI_VERSION"
[ -n "$prefix" ] || build_brotli "$BROTLI_VERSION"
brotli_prefix=$prefix

prefixes="$curl_prefix;$brotli_prefix"
if [ "$with_tests" = ON ]; then
  gtest_version=$(dpkg-query -W -f='${Version}' googletest)
  step="building GoogleTest $gtest_version"
  find_cached googletest "$gtest_version"
  [ -n "$prefix" ] || build_googletest "$gtest_version"
  prefixes="$prefixes;$prefix"
fi

step="configuring build-windows"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefixes" \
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
