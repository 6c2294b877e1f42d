# shellcheck shell=bash
# libcurl as every shipped program carries it: the Debian source package at
# one pin, built for HTTP and HTTPS alone. Sourced, not run; needs bash.
#
#   CURL_PIN                     the Debian source version; when the archive
#                                does not serve it, scripts/lib/debian-source.sh
#                                falls back to the newest it does and says so
#   curl_build SRC PREFIX LOG [configure options...]
#                                configures the unpacked source SRC without
#                                every other protocol and optional library,
#                                builds and installs only lib/ and include/
#                                into PREFIX, with its output in LOG; the
#                                caller adds the TLS backend (and --host)

CURL_PIN=7.88.1-10+deb12u15

curl_build() {
  local src=$1 prefix=$2 log=$3
  shift 3
  if ! (
    cd "$src"
    ./configure --prefix="$prefix" --disable-shared --enable-static \
      --disable-dependency-tracking --disable-manual \
      --disable-ldap --disable-ldaps --disable-rtsp --disable-dict --disable-telnet --disable-tftp \
      --disable-pop3 --disable-imap --disable-smb --disable-smtp --disable-gopher --disable-mqtt \
      --disable-ftp --disable-file \
      --without-zlib --without-brotli --without-zstd --without-libpsl --without-libidn2 \
      --without-nghttp2 --without-libssh2 --without-librtmp "$@"
    make -C lib -j"$(nproc)"
    make -C lib install
    make -C include install
  ) >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    printf 'curl_build: building libcurl failed (log: %s)\n' "$log" >&2
    return 1
  fi
}
