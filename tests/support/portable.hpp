#pragma once

// What tests need from the OS, for Linux and for the Windows build run
// through wine alike, plus the one way a test steps aside under wine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

#ifdef _WIN32
// UTF-8 to UTF-16, as the server's own environment reads do it.
inline std::wstring Wide(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}
#endif

inline void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  // Set through the wide call: the narrow one would take a UTF-8 value in the
  // legacy code page. An empty value would unset the variable; the tests mean
  // "set but empty", which every reader here treats as unset anyway.
  ::_wputenv_s(Wide(name).c_str(), Wide(value).c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnv(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// A new, empty directory under the system's temporary directory whose name
// starts with `prefix`; "" when none could be made.
inline std::string MakeTempDir(std::string_view prefix) {
  std::random_device seed;
  std::mt19937_64 draw(seed());
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        base / (std::string(prefix) + std::to_string(draw() % 1000000000));
    if (std::filesystem::create_directory(candidate, ec)) return candidate.generic_string();
  }
  return {};
}

// True when the code under test is the Windows build run through wine: a
// cross-built test, or this harness starting the .exe through a launcher
// (ORVANE_TEST_LAUNCHER).
inline bool UnderWine() {
#ifdef _WIN32
  return true;
#else
  const char* launcher = std::getenv("ORVANE_TEST_LAUNCHER");
  return launcher != nullptr && *launcher != '\0';
#endif
}

// True in a build with AddressSanitizer (the sanitizer run builds the tests
// and the server alike): the server then starts and works several times
// slower, and bounds that time a moment in its work must allow for that.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace testsupport

// Steps out of a case that cannot hold under wine by nature; `reason` is one line.
#define SKIP_UNDER_WINE(reason)                               \
  do {                                                        \
    if (::testsupport::UnderWine()) GTEST_SKIP() << (reason); \
  } while (0)
