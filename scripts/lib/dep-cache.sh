# shellcheck shell=bash
# The cache of built dependencies, outside the clone, shared by the release
# and the Windows builds. Sourced, not run; needs bash.
#
#   ${ORVANE_CACHE:-$HOME/.cache/orvane-mcp}/<area>/<name>-<version>/
#       one entry; finished once its .complete exists, which holds one line
#       saying what the entry is (the builds' summaries print it)
#   .../<area>/<name>-<pin>.substitute
#       the version built in place of a pin that could not be had (see
#       scripts/lib/debian-source.sh), so a warm cache needs no archive
#
# The version is in every name: a new pin is a new entry, never an old entry
# reused; nothing is ever updated in place.
#
#   dep_cache_area AREA       sets dep_cache to the area's folder, creating it
#   dep_lookup NAME PIN       prints the finished entry for PIN, or for its
#                             substitute; nothing when it must be built
#   dep_start NAME VERSION    prints the entry's folder, emptied, for a build
#   dep_finish NAME PIN VERSION WHAT
#                             marks NAME-VERSION finished, described by WHAT,
#                             and remembers VERSION as PIN's substitute when
#                             they differ
#   dep_what DIR              prints an entry's description

dep_cache=""

dep_cache_area() {
  dep_cache="${ORVANE_CACHE:-$HOME/.cache/orvane-mcp}/$1"
  mkdir -p "$dep_cache"
}

dep_lookup() {
  local name=$1 pin=$2 other
  if [ -f "$dep_cache/$name-$pin/.complete" ]; then
    echo "$dep_cache/$name-$pin"
  elif [ -f "$dep_cache/$name-$pin.substitute" ]; then
    other=$(cat "$dep_cache/$name-$pin.substitute")
    if [ -f "$dep_cache/$name-$other/.complete" ]; then
      echo "$dep_cache/$name-$other"
    fi
  fi
  return 0
}

dep_start() {
  local dir="$dep_cache/$1-$2"
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "$dir"
}

dep_finish() {
  local name=$1 pin=$2 version=$3 what=$4
  echo "$what" >"$dep_cache/$name-$version/.complete"
  if [ "$version" != "$pin" ]; then
    echo "$version" >"$dep_cache/$name-$pin.substitute"
  fi
  return 0
}

dep_what() {
  cat "$1/.complete"
}
