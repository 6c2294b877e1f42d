#include "service/open_api_service.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "common/log.hpp"
#include "common/path.hpp"
#include "common/value.hpp"
#include "server/config/config.hpp"
#include "service/response.hpp"

namespace service {
namespace {

constexpr std::string_view kTokenPath = "/open/v1/access_token";
constexpr std::string_view kRequestFailed = "Orvane接口-请求接口失败";
constexpr std::string_view kReadFailed = "Orvane接口-解析接口返回失败";
constexpr std::string_view kEndpointError = "Orvane接口-接口返回错误";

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

// Double-quoted with escapes, so a bad address shows exactly what it held.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::optional<std::string> CheckEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) {
      return "invalid URL escape " +
             Quoted(text.substr(i, std::min<std::size_t>(3, text.size() - i)));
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
  if (!ValidOptionalPort(port)) return "invalid port " + Quoted(port) + " after host";
  for (unsigned char c : host) {
    if (!ValidHostByte(c)) {
      return "invalid character " + Quoted(std::string(1, static_cast<char>(c))) + " in host name";
    }
  }
  return CheckEscapes(host);
}

// Splits the configured base address the way a URL reader would, refusing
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
  std::size_t scheme_end = 0;
  if (!rest.empty() && IsAlpha(rest[0])) {
    std::size_t i = 1;
    while (i < rest.size() && (IsAlpha(rest[i]) || IsDigit(rest[i]) || rest[i] == '+' ||
                               rest[i] == '-' || rest[i] == '.')) {
      ++i;
    }
    if (i < rest.size() && rest[i] == ':') scheme_end = i + 1;
  } else if (!rest.empty() && rest[0] == ':') {
    return "missing protocol scheme";
  }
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

std::optional<std::string> BuildAddress(const std::string& host, std::string_view endpoint,
                                        std::string& url) {
  BaseAddress base;
  if (auto err = SplitBase(host, base)) return "parse " + Quoted(host) + ": " + *err;
  if (base.opaque) {
    url = base.head + base.tail;
    return std::nullopt;
  }
  std::string path = JoinEndpoint(base.path, endpoint);
  if (base.has_host && !path.empty() && path.front() != '/') path = "/" + path;
  url = base.head + path + base.tail;
  return std::nullopt;
}

}  // namespace

OrvaneOpenApiService NewOrvaneOpenApiService(const orvane::CallContext& ctx, std::string host) {
  OrvaneOpenApiService service;
  service.ctx = ctx;
  service.Host = std::move(host);
  service.AppId = ctx.Value("appId");
  service.AppSecretKey = ctx.Value("appSecret");
  service.SourceDir = ctx.Value("sourceDir");
  service.AccessToken = ctx.Value("access_token");
  service.ExpireIn = 0;
  const config::Settings& settings = config::Current();
  service.cache_key = settings.AesEnCryptSecret;
  service.http.extra_ca_file = settings.OpenApiCaFile;
  return service;
}

std::string OrvaneOpenApiService::ParseParam(Params params) {
  std::string query;
  if (params == nullptr || !params->is_object()) return query;
  for (const auto& [key, value] : params->items()) {
    if (value.is_string() && value.get_ref<const std::string&>().empty()) continue;
    if (!query.empty()) query += '&';
    query += common::QueryEscape(key);
    query += '=';
    query += common::QueryEscape(common::StrVal(value));
  }
  return query;
}

ApiResult OrvaneOpenApiService::Request(const std::string& method, const std::string& path,
                                        Params params, const model::FieldType* target) {
  std::string url;
  if (auto err = BuildAddress(Host, path, url)) return ApiResult{{}, std::move(err)};

  common::HeaderMap headers;
  std::string body;
  if (method == "POST") {
    body = params != nullptr ? common::WriteJson(*params) : "null";
    headers["Content-Type"] = "application/json";
  } else {
    url += '?';
    url += ParseParam(params);
  }
  if (!AccessToken.empty()) headers["access_token"] = AccessToken;

  common::HttpResponse reply = common::Request(url, method, body, {&headers}, http);
  // A password written into the configured address must not reach the log.
  auto logged_url = [&url] { return common::RedactUrl(url); };
  if (!reply) {
    common::LogLine(kRequestFailed, {{"url", logged_url()}, {"error", reply.error}});
    return ApiResult{std::move(reply.body), std::move(reply.error)};
  }

  // The token endpoint's reply holds the token itself: it never goes to the log.
  const bool log_response = path != kTokenPath;
  auto fields = [&](std::vector<common::LogField> base, const std::string& error) {
    base.emplace_back("error", error);
    if (log_response) base.emplace_back("response", reply.body);
    return base;
  };

  BaseResp envelope;
  if (auto err = BaseResp::Read(reply.body, envelope)) {
    common::LogLine(kReadFailed, fields({}, *err));
    return ApiResult{std::move(reply.body), std::move(err)};
  }
  if (envelope.IsError()) {
    common::LogLine(kEndpointError, fields({{"url", logged_url()}}, envelope.Message));
    return ApiResult{std::move(reply.body), std::move(envelope.Message)};
  }
  if (auto err = envelope.ParseData(target)) {
    common::LogLine(kReadFailed, fields({{"url", logged_url()}}, *err));
    return ApiResult{std::move(reply.body), std::move(err)};
  }
  return ApiResult{std::move(reply.body), std::nullopt};
}

}  // namespace service
