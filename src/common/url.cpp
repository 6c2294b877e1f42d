#include "common/url.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <optional>

#include "base/ascii.hpp"
#include "common/curl/handles.hpp"
#include "common/path.hpp"
#include "common/quote.hpp"

namespace common {
namespace {

// The base address taken apart only as far as the join needs: everything
// before the path and the path, each kept verbatim.
struct BaseAddress {
  std::string head;  // "scheme:" and "//authority" when present
  bool has_host = false;
  bool opaque = false;  // "scheme:rest" without "//": the path cannot be joined
  std::string path;
};

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return base::HexDigitValue(c) >= 0;
}

base::Status CheckEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) {
      return base::Fail("invalid URL escape " +
                        Quote(text.substr(i, std::min<std::size_t>(3, text.size() - i))));
    }
  }
  return base::Ok{};
}

// ":digits" or nothing.
bool ValidOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port.front() != ':') return false;
  for (char c : port.substr(1)) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool ValidHostByte(unsigned char c) {
  if (c >= 0x80 || IsAlpha(static_cast<char>(c)) || IsDigit(static_cast<char>(c))) return true;
  return std::string_view("-._~!$&'()*+,;=:[]<>\"%").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

base::Status CheckAuthority(std::string_view authority) {
  std::string_view host = authority;
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    host = authority.substr(at + 1);
    if (base::Status escapes = CheckEscapes(authority.substr(0, at)); !escapes) return escapes;
  }
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    std::size_t close = host.rfind(']');
    if (close == std::string_view::npos) return base::Fail("missing ']' in host");
    port = host.substr(close + 1);
  } else if (std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon);
  }
  if (!ValidOptionalPort(port)) return base::Fail("invalid port " + Quote(port) + " after host");
  for (unsigned char c : host) {
    if (!ValidHostByte(c)) {
      return base::Fail("invalid character " + Quote(std::string(1, static_cast<char>(c))) +
                        " in host name");
    }
  }
  return CheckEscapes(host);
}

// What no HTTP client could make sense of before the path is taken apart: a
// control character, a bad escape in the fragment, a query or a fragment.
base::Status CheckWhole(std::string_view raw) {
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7F) return base::Fail("invalid control character in URL");
  }
  if (std::size_t hash = raw.find('#'); hash != std::string_view::npos) {
    if (base::Status escapes = CheckEscapes(raw.substr(hash + 1)); !escapes) return escapes;
  }
  // A call's query goes after the joined path: a query of the base would
  // stand before it ("?x=1?page=1"), and a fragment would swallow it.
  if (raw.find_first_of("?#") != std::string_view::npos) {
    return base::Fail("a base address takes no query (\"?\") or fragment (\"#\")");
  }
  if (!raw.empty() && raw[0] == ':') return base::Fail("missing protocol scheme");
  return base::Ok{};
}

// Splits the base address the way a URL reader would, refusing
// what no HTTP client could make sense of.
base::Result<BaseAddress> SplitBase(std::string_view raw) {
  if (base::Status whole = CheckWhole(raw); !whole) return base::Fail(whole.error());
  BaseAddress out;
  std::string_view rest = raw;
  const std::string_view scheme = SchemeOf(rest);
  const std::size_t scheme_end = scheme.empty() ? 0 : scheme.size() + 1;
  out.head = std::string(rest.substr(0, scheme_end));
  rest = rest.substr(scheme_end);
  if (scheme_end > 0 && (rest.empty() || rest[0] != '/')) {
    out.opaque = true;
    out.head += std::string(rest);
    return out;
  }
  if (scheme_end == 0 && rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) {
    return base::Fail("first path segment in URL cannot contain colon");
  }
  if (rest.substr(0, 2) == "//" && (scheme_end > 0 || rest.substr(0, 3) != "///")) {
    std::size_t end = rest.find('/', 2);
    std::string_view authority = rest.substr(2, end == std::string_view::npos ? end : end - 2);
    if (base::Status usable = CheckAuthority(authority); !usable) return base::Fail(usable.error());
    out.head += "//" + std::string(authority);
    out.has_host = !authority.empty();
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (base::Status escapes = CheckEscapes(rest); !escapes) return base::Fail(escapes.error());
  out.path = std::string(rest);
  return out;
}

// The endpoint path appended to the base path as slash segments and cleaned;
// a trailing slash of the endpoint survives the cleaning.
std::string JoinEndpoint(const std::string& base_path, std::string_view endpoint) {
  std::string joined;
  if (!base_path.empty() && base_path.front() == '/') {
    joined = common::JoinPath(base_path, endpoint);
  } else {
    // A relative base stays relative: clean it as if rooted, then drop the root.
    joined = common::JoinPath("/" + base_path, endpoint).substr(1);
  }
  if (!endpoint.empty() && endpoint.back() == '/' && (joined.empty() || joined.back() != '/')) {
    joined += '/';
  }
  return joined;
}

constexpr const char* kRedacted = "xxxxx";

// The password libcurl reads from `url`; "" when it reads none or no address.
std::string PasswordIn(const std::string& url) {
  curl::Url parsed(curl_url());
  // Any scheme: a libcurl built for HTTP alone would otherwise refuse the
  // address and leave its password in the text.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                     CURLUE_OK) {
    return "";
  }
  return curl::UrlPart(parsed.get(), CURLUPART_PASSWORD);
}

}  // namespace

std::string_view SchemeOf(std::string_view url) {
  auto scheme_char = [](char c) {
    return IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.';
  };
  if (url.empty() || !IsAlpha(url.front())) return "";
  std::size_t end = 1;
  while (end < url.size() && scheme_char(url[end])) ++end;
  return end < url.size() && url[end] == ':' ? url.substr(0, end) : "";
}

std::string PasswordAsWritten(std::string_view address) {
  const auto scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return "";
  const auto authority_start = scheme_end + 3;
  const auto authority_end = address.find_first_of("/?#", authority_start);
  const auto at = address.rfind('@', authority_end);
  if (at == std::string_view::npos || at < authority_start) return "";
  const auto colon = address.find(':', authority_start);
  if (colon == std::string_view::npos || colon > at) return "";
  return std::string(address.substr(colon + 1, at - colon - 1));
}

bool IsHttpScheme(std::string_view scheme) {
  return base::EqualsIgnoringAsciiCase(scheme, "http") ||
         base::EqualsIgnoringAsciiCase(scheme, "https");
}

namespace {

base::Result<std::string> JoinAddress(std::string_view base_address, std::string_view endpoint) {
  base::Result<BaseAddress> split = SplitBase(base_address);
  if (!split) return base::Fail("parse " + Quote(base_address) + ": " + split.error());
  const BaseAddress& parts = split.value();
  if (parts.opaque) return parts.head;
  std::string path = JoinEndpoint(parts.path, endpoint);
  if (parts.has_host && !path.empty() && path.front() != '/') path = "/" + path;
  return parts.head + path;
}

}  // namespace

base::Result<std::string> BuildAddress(std::string_view base_address, std::string_view endpoint) {
  // Calls join the one configured base with a few endpoint paths, over and
  // over; the last join is kept, per thread, to spare parsing the base again.
  struct Last {
    std::string base_address;
    std::string endpoint;
    base::Result<std::string> joined = std::string();
  };
  thread_local std::optional<Last> last;
  if (!last || last->base_address != base_address || last->endpoint != endpoint) {
    last =
        Last{std::string(base_address), std::string(endpoint), JoinAddress(base_address, endpoint)};
  }
  return last->joined;
}

namespace {

std::string RedactWhole(const std::string& url) {
  const std::string password = PasswordIn(url);
  if (password.empty()) return url;
  // Only the password's own bytes change: libcurl's printed form would also
  // rewrite the host and scheme, so the text would no longer be the address
  // the user wrote, and printing it again could change it once more.
  const std::string_view scheme = SchemeOf(url);
  std::size_t from = scheme.size() + 1;
  while (from < url.size() && url[from] == '/') ++from;
  for (std::size_t at = url.find(":" + password, from); at != std::string::npos;
       at = url.find(":" + password, at + 1)) {
    const std::size_t end = at + 1 + password.size();
    if (end >= url.size() || (url[end] != '@' && url[end] != ';')) continue;
    std::string redacted = url;
    redacted.replace(at + 1, password.size(), kRedacted);
    if (PasswordIn(redacted) == kRedacted) return redacted;
    break;
  }
  curl::Url parsed(curl_url());
  curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  curl_url_set(parsed.get(), CURLUPART_PASSWORD, kRedacted, 0);
  return curl::UrlPart(parsed.get(), CURLUPART_URL);
}

// Past this an address is cut where it is shown: a GET with a huge argument
// would echo it into the error text and every log line of the call.
constexpr std::size_t kShownUrlBytes = 2048;

// Whether `url` already ends in the marker of a cut: such a text is shown as
// it stands, or a second redaction would count the marker as address bytes
// and cut again. A request's own address cannot end so: its query text is
// percent-encoded.
bool AlreadyCut(std::string_view url) {
  constexpr std::string_view kOpen = "\xE2\x80\xA6[";
  constexpr std::string_view kClose = " bytes left out]";
  if (!url.ends_with(kClose)) return false;
  const std::size_t open = url.rfind(kOpen);
  if (open == std::string_view::npos) return false;
  const std::string_view count =
      url.substr(open + kOpen.size(), url.size() - kClose.size() - open - kOpen.size());
  return !count.empty() && count.find_first_not_of("0123456789") == std::string_view::npos;
}

// Where the part of an address that can hold a password ends: at the first
// '/', '?' or '#' after the last '@' before its query and fragment; 0 when
// no '@' comes before them. Found without reading the scheme, since libcurl
// takes credentials under schemes of any spelling (".h://u:p@h").
std::size_t CredentialsEnd(std::string_view url) {
  const std::size_t at = url.substr(0, url.find_first_of("?#")).rfind('@');
  if (at == std::string_view::npos) return 0;
  const std::size_t end = url.find_first_of("/?#", at + 1);
  return end == std::string_view::npos ? url.size() : end;
}

// A long address, or one cut before: a password lives in the authority
// alone, which is redacted whole; what follows it is cut, however it happens
// to end.
std::string RedactLong(const std::string& url, bool cut_before) {
  const std::size_t authority_end = CredentialsEnd(url);
  std::string shown = RedactWhole(url.substr(0, authority_end));
  if (cut_before) return shown + url.substr(authority_end);
  const std::size_t keep = kShownUrlBytes > authority_end ? kShownUrlBytes - authority_end : 0;
  shown += Shortened(std::string_view(url).substr(authority_end), keep);
  return shown;
}

}  // namespace

std::string RedactUrl(const std::string& url) {
  const bool cut_before = AlreadyCut(url);
  if (cut_before || url.size() > kShownUrlBytes) return RedactLong(url, cut_before);
  std::string whole = RedactWhole(url);
  // libcurl's printed form, where the password could not be replaced where
  // it stands, may come out longer than the cut: it is then shown as a long
  // address would be, or showing it again would cut it.
  if (whole.size() > kShownUrlBytes) return RedactLong(whole, false);
  return whole;
}

}  // namespace common
