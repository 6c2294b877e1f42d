# shellcheck shell=bash
# The Brotli source that every shipped program's decoder is built from
# (cmake/brotli_decoder.cmake compiles it with each build's own compiler).
# Sourced, not run; needs bash and scripts/lib/apt.sh, scripts/lib/dep-cache.sh.
#
#   brotli_source   prints the unpacked source tree, cached as
#                   <cache>/sources/brotli-<version>; on a cold cache
#                   downloads the tarball and checks it first
#
# Bookworm's own source (1.0.9-2) lacks the fix for an out-of-bounds write on
# an invalid stream, and the security archive lists but does not serve its
# update. Debian's newer suites carry upstream's tarball unchanged as their
# .orig; its checksum below is the one their signed source lists give.
# Bumping the version: take the new .orig's SHA-256 from the .dsc of a suite
# whose InRelease checks out with gpgv against debian-archive-keyring.

BROTLI_VERSION=1.2.0
BROTLI_ORIG_SHA256=eb5f7dadf215d0670665fd81566e1fe2dfdc154d983f09142de7299df4c182e6
BROTLI_ORIG_URL=http://deb.debian.org/debian/pool/main/b/brotli/brotli_${BROTLI_VERSION}.orig.tar.gz

brotli_source() {
  local saved_cache=$dep_cache dir work
  dep_cache_area sources
  dir=$(dep_lookup brotli "$BROTLI_VERSION")
  if [ -z "$dir" ]; then
    command -v curl >/dev/null || ensure_packages curl
    work=$(mktemp -d)
    printf '%s: downloading Brotli %s\n' "$(basename "$0" .sh)" "$BROTLI_VERSION" >&2
    if ! curl -fsSL --retry 5 -o "$work/orig.tar.gz" "$BROTLI_ORIG_URL" ||
      ! echo "$BROTLI_ORIG_SHA256  $work/orig.tar.gz" | sha256sum -c --quiet -; then
      printf '%s: no Brotli %s with the expected checksum at %s\n' \
        "$(basename "$0" .sh)" "$BROTLI_VERSION" "$BROTLI_ORIG_URL" >&2
      rm -rf "$work"
      dep_cache=$saved_cache
      return 1
    fi
    dir=$(dep_start brotli "$BROTLI_VERSION")
    tar -xzf "$work/orig.tar.gz" -C "$dir" --strip-components=1
    rm -rf "$work"
    dep_finish brotli "$BROTLI_VERSION" "$BROTLI_VERSION" \
      "brotli $BROTLI_VERSION (upstream source, Debian's .orig tarball; decoder only)"
  fi
  dep_cache=$saved_cache
  echo "$dir"
}
