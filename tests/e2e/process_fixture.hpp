#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/crypto/aes_gcm.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace e2e {

// The server runs in a fresh directory per test, so that no config.toml or
// token cache of the developer's leaks in.
using testsupport::TempDir;

inline std::unique_ptr<testsupport::ServerProcess> Spawn(
    const std::string& binary, const TempDir& dir, std::map<std::string, std::string> env = {}) {
  return std::make_unique<testsupport::ServerProcess>(
      testsupport::ServerProcess::Options{binary, std::move(env), dir.path()});
}

// The environment under which the access-token middleware finds a valid
// token ("tok") in dir's cache file, so a tool call reaches its handler
// without any network.
inline std::map<std::string, std::string> ValidTokenEnv(const TempDir& dir) {
  const std::string key = "0123456789abcdefghijklmn";  // 24 bytes: AES-192
  const std::string reply = R"({"code":0,"msg":"ok","data":{"access_token":"tok","expire_in":)" +
                            std::to_string(std::time(nullptr) + 3600) + "}}";
  dir.Write("access_token.json", common::crypto::Seal(key, reply).value());
  return {{"SOURCE_DIR", dir.path()}, {"TOKEN_CACHE_KEY", key}};
}

inline constexpr const char* kBanner = "start orvane mcp server !";

}  // namespace e2e
