# shellcheck shell=bash
# The end-to-end suite that the CI steps run against another build of the
# server (release binary, .exe under wine, aarch64 under qemu). Sourced, not
# run; needs bash and scripts/lib/ccache.sh.
#
#   build_e2e_tests [TARGET...]   builds build/tests/e2e_tests (a Linux
#                                 program, the test-only server beside it)
#                                 and any further targets named, in build/

build_e2e_tests() {
  ccache_launcher
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  cmake --build build --target e2e_tests "$@" -j"$(nproc)"
}
