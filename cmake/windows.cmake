# Windows specifics, included after project(): the dependencies come from the
# cross-built prefixes in CMAKE_PREFIX_PATH and the mingw sysroot, all static,
# so the program imports nothing but the system's own DLLs.

# The Windows platform module resets these during project(); set here they
# keep find_library from taking a .dll.a import library.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_FIND_LIBRARY_PREFIXES lib)

add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)
# No link time in the PE header, so that one commit links to the same bytes
# (dist/SHA256SUMS).
add_link_options(-Wl,--no-insert-timestamp)
# A console program for x86-64; wmain-free, the platform reads the wide
# environment itself.
add_link_options(-mconsole)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# Found paths stay in the CMake cache. When the prefixes change (another
# ORVANE_CACHE, a new pinned version) they are looked up again, rather than
# left pointing at the old build or at a folder that is gone.
set(ORVANE_PREFIXES_CHANGED FALSE)
if(NOT "${CMAKE_PREFIX_PATH}" STREQUAL "${ORVANE_FOUND_WITH_PREFIXES}")
  set(ORVANE_PREFIXES_CHANGED TRUE)
  set(ORVANE_FOUND_WITH_PREFIXES "${CMAKE_PREFIX_PATH}" CACHE INTERNAL "")
endif()
macro(orvane_forget_found)
  if(ORVANE_PREFIXES_CHANGED)
    foreach(var ${ARGN})
      unset(${var} CACHE)
    endforeach()
  endif()
endmacro()

function(orvane_static_library target header)
  cmake_parse_arguments(arg "" "" "NAMES;LINK" ${ARGN})
  orvane_forget_found(${target}_INCLUDE_DIR ${target}_LIBRARY)
  find_path(${target}_INCLUDE_DIR ${header} REQUIRED)
  find_library(${target}_LIBRARY NAMES ${arg_NAMES} REQUIRED)
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} INTERFACE ${${target}_INCLUDE_DIR})
  target_link_libraries(${target} INTERFACE ${${target}_LIBRARY} ${arg_LINK})
endfunction()

# The same target names as the Linux build's pkg-config targets, so the room
# link lines do not change per OS.
orvane_static_library(PkgConfig::CURL curl/curl.h NAMES curl
  LINK ws2_32 crypt32 secur32 bcrypt advapi32 iphlpapi)
target_compile_definitions(PkgConfig::CURL INTERFACE CURL_STATICLIB)
if(NOT ORVANE_BROTLI_SOURCE_DIR)
  orvane_static_library(PkgConfig::BROTLIDEC brotli/decode.h NAMES brotlidec)
endif()
orvane_static_library(orvane_gpg_error gpg-error.h NAMES gpg-error LINK ws2_32)
orvane_static_library(orvane_gcrypt gcrypt.h NAMES gcrypt LINK orvane_gpg_error)

# Header-only libraries from the host's packages. Their directory is
# /usr/include, which must not reach the cross compiler's search path (the
# host's C headers would shadow mingw's), so each is linked into a directory
# of its own.
set(ORVANE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(dir nlohmann toml++)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install its Debian package")
  endif()
  file(MAKE_DIRECTORY ${ORVANE_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${dir} ${ORVANE_HOST_HEADERS}/${dir} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${ORVANE_HOST_HEADERS})
# toml++'s compiled part in the host package is a Linux library.
add_library(PkgConfig::TOMLPP INTERFACE IMPORTED)
target_include_directories(PkgConfig::TOMLPP INTERFACE ${ORVANE_HOST_HEADERS})
target_compile_definitions(PkgConfig::TOMLPP INTERFACE TOML_HEADER_ONLY=1)

# The nonce comes from the platform room (bcrypt), not from libgcrypt.
set(ORVANE_CRYPTO_LIBS orvane_gcrypt)
