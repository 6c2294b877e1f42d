/*
 * Carries out open API calls for a service object filled from a call context and the start-up
 * settings. Request settles what the reply's data must fit, builds the address and the body or
 * query, makes the exchange and passes the outcome to JudgeReply. That function tries a quick scan
 * first and parses the reply only when the scan cannot vouch for it. Both give back an ApiResult,
 * in which a present error, even an empty one, means failure.
 */
#include "service/open_api_service.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_writer.hpp"
#include "common/log.hpp"
#include "common/query.hpp"
#include "common/url.hpp"
#include "config/config.hpp"
#include "service/response.hpp"

namespace service {
namespace {

constexpr std::string_view kRequestFailed = "Orvane接口-请求接口失败";
constexpr std::string_view kReadFailed = "Orvane接口-解析接口返回失败";
constexpr std::string_view kEndpointError = "Orvane接口-接口返回错误";

// What the reply's "data" must fit: no type for "anything". An endpoint that
// names a member its reply record lacks is refused rather than left unchecked.
base::Result<std::optional<model::FieldType>> DataTarget(const Endpoint& endpoint) {
  // An endpoint without a reply record accepts any data.
  if (endpoint.reply == nullptr) return std::optional<model::FieldType>();
  const model::Record& record = endpoint.reply();
  // With no member named, the data is held to the whole record; otherwise only to that member's
  // type.
  if (endpoint.into.empty()) return std::optional(model::RecordOf(record));
  if (const model::FieldType* member = model::MemberOf(record, endpoint.into)) {
    return std::optional(*member);
  }
  return base::Fail("reply record " + record.name + " has no member " + std::string(endpoint.into));
}

// The reply bytes come back on every failure after the exchange; each failure
// writes one log line.
ApiResult JudgeReply(common::http::HttpResponse reply, const std::string& url, const Endpoint& endpoint,
                     const model::FieldType* target) {
  // A password written into the configured address must not reach the log.
  auto logged_url = [&url] { return common::RedactUrl(url); };
  // The body is handed back here too, with whatever the exchange left in it.
  if (!reply) {
    common::LogLine(kRequestFailed, {{"url", logged_url()}, {"error", *reply.error}});
    return ApiResult{std::move(reply.body), std::move(reply.error)};
  }
  // Nearly every reply is a success that fits: one pass settles it, and only
  // the rest are read in full, for their verdict and its texts.
  if (ReplyCertainlyFits(reply.body, target)) return ApiResult{std::move(reply.body), std::nullopt};
  // Captures the reply by reference, so it has to run before the body is moved into a result.
  auto fields = [&](std::vector<common::LogField> lead, const std::string& error) {
    lead.emplace_back("error", error);
    if (!endpoint.secret) lead.emplace_back("response", reply.body);
    return lead;
  };
  // Reaching this point is no failure yet: the scan also turns down sound replies, such as one
  // that spells a member "Code".
  base::Result<BaseResp> read = BaseResp::Read(reply.body);
  if (!read) {
    common::LogLine(kReadFailed, fields({}, read.error()));
    return ApiResult{std::move(reply.body), read.error()};
  }
  const BaseResp& envelope = read.value();
  // Comes before the data check, so an error code is reported with the API's own message. A code
  // of 7 with an empty message still fails, because ApiResult tests whether the error is present,
  // not its length.
  if (envelope.IsError()) {
    common::LogLine(kEndpointError, fields({{"url", logged_url()}}, envelope.Message));
    return ApiResult{std::move(reply.body), std::move(envelope.Message)};
  }
  if (base::Status fits = envelope.ParseData(target); !fits) {
    common::LogLine(kReadFailed, fields({{"url", logged_url()}}, fits.error()));
    return ApiResult{std::move(reply.body), fits.error()};
  }
  return ApiResult{std::move(reply.body), std::nullopt};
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
  // No expiry is known yet, even when the context brought a token.
  service.ExpireIn = 0;
  const config::Settings& settings = config::Current();
  // These values are copied into this service, so changing its fields later leaves the shared
  // settings alone.
  service.CacheKey = settings.AesEnCryptSecret;
  service.Http.extra_ca_file = settings.OpenApiCaFile;
  service.Http.max_reply_bytes = static_cast<std::size_t>(settings.OpenApiMaxReplyBytes);
  service.Http.max_reply_bytes_setting = config::Settings::kMaxReplyBytesKey;
  return service;
}

std::string OrvaneOpenApiService::ParseParam(Params params) {
  std::string query;
  if (params == nullptr || !params->is_object()) return query;
  for (const auto& [key, value] : params->items()) {
    // Skipped before the separator is written, so an empty text leaves no "&&" or leading '&'
    // behind.
    if (value.is_string() && value.get_ref<const std::string&>().empty()) continue;
    // A non-empty query means a pair was already written, since each pair adds at least its '='.
    if (!query.empty()) query += '&';
    query += common::QueryEscape(key);
    query += '=';
    query += common::QueryEscape(common::StrVal(value));
  }
  return query;
}

ApiResult OrvaneOpenApiService::Request(const Endpoint& endpoint, Params params) {
  if (!endpoint.takes_arguments) params = nullptr;
  // Resolved before the exchange, so an endpoint whose reply member does not exist is refused
  // without a network call.
  base::Result<std::optional<model::FieldType>> target = DataTarget(endpoint);
  if (!target) return ApiResult{{}, target.error()};
  base::Result<std::string> address = common::BuildAddress(Host, endpoint.path);
  if (!address) return ApiResult{{}, address.error()};

  common::http::HttpRequest request{.url = std::move(address).value(),
                              .method = std::string(endpoint.method)};
  if (request.method == "POST") {
    // No map is sent as the JSON text null, not as an empty body.
    request.body = params != nullptr ? common::WriteJson(*params) : "null";
    request.headers["Content-Type"] = "application/json";
  } else {
    request.url += '?';
    request.url += ParseParam(params);
  }
  // An empty token sends no header at all.
  if (!AccessToken.empty()) request.headers["access_token"] = AccessToken;

  common::http::HttpResponse reply = common::http::Request(request, Http);
  // JudgeReply gets a pointer into this optional, which lives until the return; null stands for
  // any data.
  const std::optional<model::FieldType>& data = target.value();
  return JudgeReply(std::move(reply), request.url, endpoint, data ? &*data : nullptr);
}

}  // namespace service
