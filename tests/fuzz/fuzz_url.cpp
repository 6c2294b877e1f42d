// The configured base address is the one untrusted text the server turns
// into a request target. Input: base address, a line feed, endpoint path.

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/curl/handles.hpp"
#include "common/http/redirect.hpp"
#include "common/url.hpp"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The password libcurl reads from `url`; "" when it reads none or no address.
std::string PasswordOf(const std::string& url) {
  common::curl::Url parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                     CURLUE_OK) {
    return "";
  }
  return common::curl::UrlPart(parsed.get(), CURLUPART_PASSWORD);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view base = input.substr(0, split);
  const std::string_view endpoint = split == std::string_view::npos
                                        ? std::string_view("/open/v1/user_info")
                                        : input.substr(split + 1);

  base::Result<std::string> built = common::BuildAddress(base, endpoint);
  if (built) {
    const std::string& url = built.value();
    // Scheme, and query and fragment, of the base stay as written.
    const std::string_view scheme = common::SchemeOf(base);
    if (!scheme.empty()) Require(url.starts_with(std::string(scheme) + ":"));
    const std::size_t tail = base.find_first_of("?#");
    if (tail != std::string_view::npos) Require(url.ends_with(base.substr(tail)));
    if (common::IsHttpScheme(scheme)) (void)common::http::HomeOrigin(url);
  } else {
    Require(built.error().starts_with("parse \""));
  }

  // A password never survives redaction, and redacting twice changes nothing.
  const std::string address(input);
  const std::string redacted = common::RedactUrl(address);
  const std::string password = PasswordOf(redacted);
  Require(password.empty() || password == "xxxxx");
  Require(common::RedactUrl(redacted) == redacted);
  return 0;
}
