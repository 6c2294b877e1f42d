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
// before the path, the path, and whatever followed it, each kept verbatim.
struct BaseAddress {
  std::string head;  // "scheme:" and "//authority" when present
  bool has_host = false;
  bool opaque = false;  // "scheme:rest" without "//": the path cannot be joined
  std::string path;
  std::string tail;  // "?query" and "#fragment" when present
};

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::string> CheckEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) {
      return "invalid URL escape " +
             Quote(text.substr(i, std::min<std::size_t>(3, text.size() - i)));
    }
  }
  return std::nullopt;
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

std::optional<std::string> CheckAuthority(std::string_view authority) {
  std::string_view host = authority;
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    host = authority.substr(at + 1);
    if (auto err = CheckEscapes(authority.substr(0, at))) return err;
  }
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    std::size_t close = host.rfind(']');
    if (close == std::string_view::npos) return "missing ']' in host";
    port = host.substr(close + 1);
  } else if (std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon);
  }
  if (!ValidOptionalPort(port)) return "invalid port " + Quote(port) + " after host";
  for (unsigned char c : host) {
    if (!ValidHostByte(c)) {
      return "invalid character " + Quote(std::string(1, static_cast<char>(c))) + " in host name";
    }
  }
  return CheckEscapes(host);
}

// Splits the base address the way a URL reader would, refusing
// what no HTTP client could make sense of.
std::optional<std::string> SplitBase(std::string_view raw, BaseAddress& out) {
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7F) return "invalid control character in URL";
  }
  std::string_view rest = raw;
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    if (auto err = CheckEscapes(rest.substr(hash + 1))) return err;
    out.tail = std::string(rest.substr(hash));
    rest = rest.substr(0, hash);
  }
  if (std::size_t q = rest.find('?'); q != std::string_view::npos) {
    out.tail.insert(0, std::string(rest.substr(q)));
    rest = rest.substr(0, q);
  }
  if (!rest.empty() && rest[0] == ':') return "missing protocol scheme";
  const std::string_view scheme = SchemeOf(rest);
  const std::size_t scheme_end = scheme.empty() ? 0 : scheme.size() + 1;
  out.head = std::string(rest.substr(0, scheme_end));
  rest = rest.substr(scheme_end);
  if (scheme_end > 0 && (rest.empty() || rest[0] != '/')) {
    out.opaque = true;
    out.head += std::string(rest);
    return std::nullopt;
  }
  if (scheme_end == 0) {
    std::string_view first = rest.substr(0, rest.find('/'));
    if (first.find(':') != std::string_view::npos) {
      return "first path segment in URL cannot contain colon";
    }
  }
  if (rest.substr(0, 2) == "//" && (scheme_end > 0 || rest.substr(0, 3) != "///")) {
    std::size_t end = rest.find('/', 2);
    std::string_view authority = rest.substr(2, end == std::string_view::npos ? end : end - 2);
    if (auto err = CheckAuthority(authority)) return err;
    out.head += "//" + std::string(authority);
    out.has_host = !authority.empty();
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (auto err = CheckEscapes(rest)) return err;
  out.path = std::string(rest);
  return std::nullopt;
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

bool IsHttpScheme(std::string_view scheme) {
  return base::EqualsIgnoringAsciiCase(scheme, "http") ||
         base::EqualsIgnoringAsciiCase(scheme, "https");
}

namespace {

base::Result<std::string> JoinAddress(std::string_view base_address, std::string_view endpoint) {
  BaseAddress parts;
  if (auto err = SplitBase(base_address, parts))
    return base::Fail("parse " + Quote(base_address) + ": " + *err);
  if (parts.opaque) return parts.head + parts.tail;
  std::string path = JoinEndpoint(parts.path, endpoint);
  if (parts.has_host && !path.empty() && path.front() != '/') path = "/" + path;
  return parts.head + path + parts.tail;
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

std::string RedactUrl(const std::string& url) {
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

}  // namespace common
