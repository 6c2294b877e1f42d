#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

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

// The reply body and, on failure, the error's text. A failed body read keeps
// the bytes read so far beside the error.
struct HttpResponse {
  std::string body;
  std::string error;

  explicit operator bool() const { return error.empty(); }
};

// One HTTP exchange. method "" means GET; empty post_data sends no body. Only
// the first header map is looked at. The status code is not judged.
HttpResponse Request(const std::string& url, const std::string& method,
                     const std::string& post_data, const std::vector<const HeaderMap*>& headers,
                     const HttpOptions& options = {});

// The address with any password in its user information replaced by "xxxxx",
// for log lines and error texts.
std::string RedactUrl(const std::string& url);

// "content-type" -> "Content-Type"; a name holding a character that is not
// allowed in header names comes back unchanged.
std::string CanonicalHeaderKey(const std::string& name);

}  // namespace common
