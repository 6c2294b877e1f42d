#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace common {

// Total limit of one exchange: connecting, sending, waiting and reading the
// body to its end, redirects included.
struct Timeout {
  std::chrono::milliseconds value{std::chrono::seconds(60)};
};

struct HttpOptions {
  Timeout timeout{};
  // PEM bundle of extra trusted CAs, added to the system store; empty for none.
  std::string extra_ca_file;
};

using HeaderMap = std::map<std::string, std::string>;

// One request as the caller describes it.
struct HttpRequest {
  std::string url = {};             // absolute, http or https
  std::string method = "GET";  // "" also means GET
  std::string body = {};            // empty: no body, except that POST, PUT and PATCH send a length of 0
  HeaderMap headers = {};           // sent under their canonical names
};

// The reply body and, on failure, the error's text. A failed body read keeps
// the bytes read so far beside the error.
struct HttpResponse {
  std::string body = {};
  std::optional<std::string> error;

  explicit operator bool() const { return !error.has_value(); }
};

// One HTTP exchange, redirects followed. The status code is not judged.
HttpResponse Request(const HttpRequest& request, const HttpOptions& options = {});

}  // namespace common
