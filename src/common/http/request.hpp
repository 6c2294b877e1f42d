#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "common/http/error.hpp"

namespace common::http {

// Total limit of one exchange: connecting, sending, waiting and reading the
// body to its end, redirects included.
struct Timeout {
  std::chrono::milliseconds value{std::chrono::seconds(60)};
};

// No reply of the open API comes near this; a larger one is hostile or broken.
inline constexpr std::size_t kDefaultMaxReplyBytes = std::size_t{32} << 20;

struct Options {
  Timeout timeout{};
  // The largest reply body taken, counted after decoding. A reply that
  // announces or reaches more ends the exchange with an error naming the
  // limit, and none of its body is kept.
  std::size_t max_reply_bytes = kDefaultMaxReplyBytes;
  // The setting that chose the limit, named in its error so that the user
  // knows what to change; "" names none. Options are built for every call,
  // so the name is not copied with them: it must outlive them (a constant does).
  std::string_view max_reply_bytes_setting;
  // PEM bundle of extra trusted CAs, added to the system store; empty for none.
  std::string extra_ca_file;
  // When given and true, the exchange is abandoned where it stands (libcurl
  // looks at least once a second, more often while bytes move).
  const std::atomic<bool>* cancelled = nullptr;
};

using HeaderMap = std::map<std::string, std::string>;

// One request as the caller describes it.
struct Request {
  std::string url = {};        // absolute, http or https
  std::string method = "GET";  // "" also means GET
  std::string body = {};       // empty: no body, except that POST, PUT and PATCH send a length of 0
  HeaderMap headers = {};      // sent under their canonical names
};

// One HTTP exchange, redirects followed: the reply body, or the error's text
// and kind. A failed body read keeps the bytes read so far beside the error.
// The status code is not judged.
Response Exchange(const Request& request, const Options& options = {});

}  // namespace common::http
