/*
 * Judges addresses by scheme and origin, and rewrites a hop into the request a redirect asks for.
 * The target is resolved against the hop's current address, then its origin is compared with the
 * home origin. FollowRedirect makes all its refusals before its first write, so a failed call
 * leaves the hop unchanged.
 */
#include "common/http/redirect.hpp"

#include <curl/curl.h>

#include "base/ascii.hpp"
#include "common/curl/handles.hpp"
#include "common/url.hpp"

namespace common::http {
namespace {

std::string ToLower(std::string text) {
  for (char& c : text) c = base::AsciiLower(c);
  return text;
}

// Fills in the scheme's default port, so an https address without a port equals one that spells
// out 443.
Origin OriginOf(CURLU* url) {
  return {ToLower(curl::UrlPart(url, CURLUPART_SCHEME)),
          ToLower(curl::UrlPart(url, CURLUPART_HOST)),
          curl::UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

}  // namespace

base::Status CheckScheme(const std::string& url) {
  std::string_view scheme = SchemeOf(url);
  if (scheme.empty()) {
    return base::Fail("missing URL scheme: an absolute http or https address is needed");
  }
  if (!IsHttpScheme(scheme)) {
    return base::Fail("unsupported URL scheme \"" + std::string(scheme) + "\"");
  }
  return base::Ok{};
}

bool IsAbsoluteHttpAddress(std::string_view url) {
  const std::string_view scheme = SchemeOf(url);
  return IsHttpScheme(scheme) && url.size() > scheme.size() + 3 &&
         url.substr(scheme.size(), 3) == "://";
}

base::Result<Origin> HomeOrigin(const std::string& url) {
  if (base::Status usable = CheckScheme(url); !usable) return base::Fail(usable.error());
  curl::Url parsed(curl_url());
  if (!parsed) return base::Fail("out of memory");
  CURLUcode result = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (result != CURLUE_OK)
    return base::Fail(std::string("invalid URL: ") + curl_url_strerror(result));
  return OriginOf(parsed.get());
}

bool IsFollowedRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

base::Status FollowRedirect(HopRequest& hop, long status, const std::string& location,
                            const Origin& home) {
  curl::Url next(curl_url());
  if (!next || curl_url_set(next.get(), CURLUPART_URL, hop.Url().c_str(), 0) != CURLUE_OK) {
    return base::Fail("cannot resolve the redirect");
  }
  // A relative location resolves against the address already set in the handle. The flag lets
  // other schemes parse, so the check below can name them.
  CURLUcode result =
      curl_url_set(next.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (result != CURLUE_OK) {
    return base::Fail(std::string("invalid redirect address: ") + curl_url_strerror(result));
  }
  std::string scheme = curl::UrlPart(next.get(), CURLUPART_SCHEME);
  if (!IsHttpScheme(scheme)) {
    return base::Fail("redirect to unsupported URL scheme \"" + scheme + "\"");
  }

  const bool keeps_body = status == 307 || status == 308;
  // Measured against the home origin, not the previous hop, so a redirect back home clears the
  // mark again.
  const bool cross_origin = !(OriginOf(next.get()) == home);
  if (cross_origin && keeps_body && !hop.Body().empty()) {
    return base::Fail("refusing to resend the request body to another origin after a " +
                      std::to_string(status) + " redirect");
  }
  hop.url = curl::UrlPart(next.get(), CURLUPART_URL);
  // Url() prefers the lent text, so leaving it set would request the old address again.
  hop.lent_url = nullptr;
  hop.cross_origin = cross_origin;
  // A POST answered with 303 becomes a GET here, while HEAD stays HEAD.
  if (!keeps_body && hop.method != "GET" && hop.method != "HEAD") {
    hop.method = "GET";
    hop.body.clear();
    hop.lent_body = nullptr;
    DropBodyFields(hop.headers);
  }
  return base::Ok{};
}

}  // namespace common::http
