# The Brotli decoder (its common and decoder parts, never the encoder or the
# tools) built from the source tree in ORVANE_BROTLI_SOURCE_DIR with this
# build's own C compiler, so a cross toolchain, the release flags or the fuzz
# build's sanitizers reach it like any room.
if(NOT EXISTS "${ORVANE_BROTLI_SOURCE_DIR}/c/include/brotli/decode.h")
  message(FATAL_ERROR "ORVANE_BROTLI_SOURCE_DIR=${ORVANE_BROTLI_SOURCE_DIR} is not a Brotli "
                      "source tree (scripts/lib/brotli.sh prepares one)")
endif()
# The only C in the build: it goes through the same compiler cache.
if(CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
enable_language(C)
file(GLOB orvane_brotli_sources
  ${ORVANE_BROTLI_SOURCE_DIR}/c/common/*.c ${ORVANE_BROTLI_SOURCE_DIR}/c/dec/*.c)
add_library(orvane_brotlidec STATIC ${orvane_brotli_sources})
target_include_directories(orvane_brotlidec SYSTEM PUBLIC ${ORVANE_BROTLI_SOURCE_DIR}/c/include)
# Someone else's code: its warnings are not ours to act on.
target_compile_options(orvane_brotlidec PRIVATE -w)
