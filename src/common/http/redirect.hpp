#pragma once

// Which redirects are followed, and what of the request goes along.

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "common/http/headers.hpp"

namespace common::http {

inline constexpr int kMaxRedirects = 10;

// The request one hop sends. The first hop sends the caller's address and
// body where they stand, lent: a huge argument makes them most of a call's
// memory. A redirect gives the hop texts of its own.
struct HopRequest {
  std::string url = {};
  std::string method = {};
  std::string body = {};
  HeaderFields headers = {};
  bool cross_origin = false;               // the hop leaves the origin of the first one
  const std::string* lent_url = nullptr;   // sent instead of `url` when set
  const std::string* lent_body = nullptr;  // sent instead of `body` when set

  [[nodiscard]] const std::string& Url() const { return lent_url != nullptr ? *lent_url : url; }
  [[nodiscard]] const std::string& Body() const { return lent_body != nullptr ? *lent_body : body; }
};

// Scheme, host and port, compared to keep credentials with the origin the
// caller configured.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

// Why an address cannot be used, judged by its scheme alone: it must be an
// absolute http or https address.
base::Status CheckScheme(const std::string& url);

// Whether `url` is written as "http://" or "https://" (in any letter case)
// with something after the slashes: the form a configured base address takes.
bool IsAbsoluteHttpAddress(std::string_view url);

// The origin of an absolute http or https address, or why the address cannot
// be used.
base::Result<Origin> HomeOrigin(const std::string& url);

// 301, 302, 303, 307 and 308 are followed (by this code, not by libcurl).
bool IsFollowedRedirect(long status);

// Turns `hop` into the request the redirect asks for. 307 and 308 keep method
// and body, the others turn into a GET without body. A body is never resent to
// another origin: it can hold the application's secret, as the token request does.
base::Status FollowRedirect(HopRequest& hop, long status, const std::string& location,
                            const Origin& home);

}  // namespace common::http
