#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/received.hpp"
#include "config/config.hpp"
#include "service/client.hpp"

namespace service {

// The access token and the token reply that carried it, which is also what the
// cache file holds. A failure keeps what was had: a refused request its reply,
// a failed save the fresh token, which is still good for this call.
struct Token {
  base::Received reply = {};
  std::string access_token = {};
  std::int64_t expire_in = 0;  // seconds since the Unix epoch

  explicit operator bool() const { return static_cast<bool>(reply); }
  // Only after a failure.
  [[nodiscard]] const std::string& error() const { return reply.error(); }
};

// Where the application's token comes from: memory, the cache file of its
// directory, or the token endpoint, renewed once per shared directory.
class TokenCache {
 public:
  Client client;
  std::string app_id;
  std::string app_secret;
  std::string source_dir;
  std::string key;  // raw AES-GCM key bytes of the cache file
  // How long a renewal waits for another server of the same directory that
  // renews; past it, as long again for the others that waited as well, one
  // of which renews; past that this one renews on its own. Both waits are
  // far below the request time limit, so a stuck holder delays a call but
  // never fails it.
  std::chrono::milliseconds renewal_wait{10000};

  // The cache file first, the token endpoint when the token is due.
  Token Get() const;

 private:
  Token Fetch() const;
  base::Status Save(const std::string& reply) const;
};

// The token cache the start-up settings describe, for the base address `host`.
TokenCache TokenCacheFor(const config::Settings& settings, std::string host);

}  // namespace service
