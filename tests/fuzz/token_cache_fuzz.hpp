#pragma once

// Shared by the token cache targets: a cache directory of its own, and one
// token look-up over whatever file the input became.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "service/access_token.hpp"

namespace fuzzing {

inline const std::string kCacheKey = "fuzz-cache-key-24-bytes!";

inline const std::string& CacheDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/orvane-fuzz-token-XXXXXX";
    const char* made = ::mkdtemp(name);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return dir;
}

// The look-up with `file` as the cache. A token that is due is asked of a
// closed loopback port, which refuses at once; the renewal then fails at the
// request, never reaching the save.
inline service::Token LookUp(const std::string& file) {
  std::ofstream(CacheDir() + "/access_token.json", std::ios::binary | std::ios::trunc) << file;
  service::TokenCache s;
  s.client.host = "http://127.0.0.1:1";
  s.app_id = "fuzz-app";
  s.app_secret = "fuzz-secret";
  s.source_dir = CacheDir();
  s.key = kCacheKey;
  s.client.http.timeout.value = std::chrono::seconds(2);
  return s.Get();
}

// What no error text may carry, whatever the file held.
inline void CheckNoSecrets(const service::Token& r) {
  if (r) return;
  if (r.error().find(kCacheKey) != std::string::npos) std::abort();
  if (r.error().find("fuzz-secret") != std::string::npos) std::abort();
}

}  // namespace fuzzing
