# shellcheck shell=bash
# The compiler cache for CMake builds. Sourced, not run; needs bash.
#
#   ccache_launcher   sets the array `launcher` to the CMake arguments that
#                     put ccache in front of the compiler (empty when the
#                     machine has no ccache); cmake/brotli_decoder.cmake
#                     carries it over to the C compiler
#
# Paths below CCACHE_BASEDIR (default: this repository) count as relative,
# so a fresh clone on the same machine hits what an earlier one compiled.

ccache_launcher() {
  launcher=()
  command -v ccache >/dev/null || return 0
  : "${CCACHE_BASEDIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
  export CCACHE_BASEDIR
  # shellcheck disable=SC2034  # the caller passes it to cmake
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}
