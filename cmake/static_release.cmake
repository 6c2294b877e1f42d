# A release binary for any Linux of its architecture: libcurl, c-ares,
# OpenSSL, Brotli, the C++ runtime and glibc are linked in, toml++ is compiled
# header-only, so the binary needs no loader and no shared library. glibc's
# parts that would load shared objects at run time (NSS for names and users,
# iconv modules) are not used: names are resolved by c-ares.
#
# The rooms keep linking the targets that the normal build finds on the
# system; this file re-points those targets at static archives that
# scripts/build-release.sh prepares (one directory each, include/ and lib/).
# The Brotli decoder is built from source (ORVANE_BROTLI_SOURCE_DIR).

if(NOT ORVANE_BROTLI_SOURCE_DIR)
  message(FATAL_ERROR "ORVANE_STATIC_RELEASE needs ORVANE_BROTLI_SOURCE_DIR "
                      "(scripts/build-release.sh passes it)")
endif()
foreach(dir ORVANE_STATIC_CURL_DIR ORVANE_STATIC_OPENSSL_DIR ORVANE_STATIC_CARES_DIR)
  if(NOT IS_DIRECTORY "${${dir}}/lib")
    message(FATAL_ERROR "ORVANE_STATIC_RELEASE needs ${dir}, a directory with include/ and lib/ "
                        "(scripts/build-release.sh passes it)")
  endif()
endforeach()
foreach(target PkgConfig::CURL PkgConfig::TOMLPP OpenSSL::SSL OpenSSL::Crypto
               orvane-mcp)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "cmake/static_release.cmake expects the target ${target}")
  endif()
endforeach()

find_package(Threads REQUIRED)

# Replaces everything a found library target carried (system include and
# link directories, shared-library flags) with the given interface.
function(orvane_restate target include_dir)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${include_dir}"
    INTERFACE_COMPILE_OPTIONS ""
    INTERFACE_COMPILE_DEFINITIONS ""
    INTERFACE_LINK_OPTIONS ""
    INTERFACE_LINK_DIRECTORIES ""
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

set(openssl ${ORVANE_STATIC_OPENSSL_DIR})
orvane_restate(OpenSSL::Crypto ${openssl}/include Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(OpenSSL::Crypto PROPERTIES IMPORTED_LOCATION ${openssl}/lib/libcrypto.a)
orvane_restate(OpenSSL::SSL ${openssl}/include OpenSSL::Crypto)
set_target_properties(OpenSSL::SSL PROPERTIES IMPORTED_LOCATION ${openssl}/lib/libssl.a)

set(curl ${ORVANE_STATIC_CURL_DIR})
orvane_restate(PkgConfig::CURL ${curl}/include
  ${curl}/lib/libcurl.a ${ORVANE_STATIC_CARES_DIR}/lib/libcares.a OpenSSL::SSL OpenSSL::Crypto
  Threads::Threads)
set_property(TARGET PkgConfig::CURL PROPERTY INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)

# Debian ships toml++ as a shared library only; its headers carry the whole
# implementation too.
orvane_restate(PkgConfig::TOMLPP "")
set_property(TARGET PkgConfig::TOMLPP PROPERTY INTERFACE_COMPILE_DEFINITIONS TOML_HEADER_ONLY=1)

# Not position-independent: the static libraries bring about 23,000 absolute
# pointers (vtables, OpenSSL's and libcurl's tables) that the loader would
# otherwise rewrite at every start, dirtying some 100 pages and costing about
# 40% of the instructions before the first answer. The price is a fixed address
# for the program's image, the C library now included; heap, stack and
# mappings stay randomised.
target_link_options(orvane-mcp PRIVATE -static -s -no-pie)
