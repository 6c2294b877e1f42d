#include "service/client.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "common/json_writer.hpp"
#include "common/log.hpp"
#include "common/query.hpp"
#include "common/url.hpp"

namespace service {
namespace {

constexpr std::string_view kRequestFailed = "Orvane接口-请求接口失败";
// Covers both a reply that cannot be parsed and one whose data does not fit its target.
constexpr std::string_view kReadFailed = "Orvane接口-解析接口返回失败";
constexpr std::string_view kEndpointError = "Orvane接口-接口返回错误";

// One call's exchange and what its reply is held to.
struct Sent {
  // Held by reference, so the endpoint must outlive the call; the constants in service::endpoints
  // do.
  const Endpoint& endpoint;
  std::string url;
  base::Received reply;
  std::optional<model::FieldType> target;

  // Points into this object, so it holds only while the Sent stays in place; null lets any data
  // pass.
  const model::FieldType* Target() const { return target ? &*target : nullptr; }
  // A password written into the configured address must not reach the log.
  std::string LoggedUrl() const { return common::RedactUrl(url); }
};

// Each member a call sends, in key order: those of `params` (when it is an
// object) with the members of `adds` set over them. Only the added members'
// calls pay for the list; the values stay where they are.
std::vector<common::JsonMember> MembersWith(Params params, const nlohmann::json& adds) {
  using Object = nlohmann::json::object_t;
  const Object none;
  const Object& own =
      params != nullptr && params->is_object() ? params->get_ref<const Object&>() : none;
  const Object& added = adds.is_object() ? adds.get_ref<const Object&>() : none;
  std::vector<common::JsonMember> members;
  members.reserve(own.size() + added.size());
  auto a = own.begin();
  // Merges two maps that are both sorted by key. With own {a:1, c:3} and added {b:2, c:9}, a is
  // copied before b, own's c is skipped when added's c comes up, and the list is a:1, b:2, c:9.
  for (const auto& [key, value] : added) {
    for (; a != own.end() && a->first < key; ++a) members.push_back({a->first, a->second});
    if (a != own.end() && a->first == key) ++a;
    members.push_back({key, value});
  }
  for (; a != own.end(); ++a) members.push_back({a->first, a->second});
  return members;
}

// The call's query, written once, straight after the address in `out`.
void AppendQuery(std::string& out, Params params, Params adds) {
  if (adds == nullptr) {
    if (params != nullptr) common::AppendQuery(out, *params);
    return;
  }
  common::QueryWriter query(out);
  for (const common::JsonMember& member : MembersWith(params, *adds)) {
    query.Add(member.key, member.value);
  }
}

// With `adds` the body is always an object. Without it `params` is written as it stands, object or
// not, and no map at all becomes the JSON text null.
std::string WriteBody(Params params, Params adds) {
  if (adds != nullptr) return common::WriteJsonObject(MembersWith(params, *adds));
  return params != nullptr ? common::WriteJson(*params) : "null";
}

base::Result<Sent> Send(const Client& client, const Endpoint& endpoint, Params params,
                        std::string_view access_token, Params adds) {
  // Drops `adds` as well, so such a POST sends null and such a GET an empty query.
  if (!endpoint.takes_arguments) params = adds = nullptr;
  base::Result<std::string> address = common::BuildAddress(client.host, endpoint.path);
  if (!address) return base::Fail(address.error());

  common::http::Request request{.url = std::move(address).value(),
                                .method = std::string(endpoint.method)};
  if (request.method == "POST") {
    request.body = WriteBody(params, adds);
    request.headers["Content-Type"] = "application/json";
  } else {
    // Written even when no member follows, so a GET without arguments ends in a bare '?'.
    request.url += '?';
    AppendQuery(request.url, params, adds);
  }
  if (!access_token.empty()) request.headers["access_token"] = std::string(access_token);

  base::Received reply = common::http::Exchange(request, client.http);
  return Sent{endpoint, std::move(request.url), std::move(reply), model::TypeOf(endpoint.data)};
}

// Logs first, because the return empties call.reply.
base::Received SendFailed(Sent& call) {
  common::LogLine(kRequestFailed, {{"url", call.LoggedUrl()}, {"error", call.reply.error()}});
  return std::move(call.reply);
}

// The verdict on a reply read in full; each failure writes one log line.
base::Received Judged(Sent& call, const base::Result<Envelope>& read) {
  std::string& body = call.reply.body;
  // Reads `body` by reference, so each log line below is written before the body is moved into the
  // result.
  auto fields = [&](std::vector<common::LogField> lead, const std::string& error) {
    lead.emplace_back("error", error);
    if (!call.endpoint.secret) lead.emplace_back("response", body);
    return lead;
  };
  if (!read) {
    common::LogLine(kReadFailed, fields({}, read.error()));
    return base::Refused(std::move(body), read.error());
  }
  const Envelope& envelope = read.value();
  // Tested before the data, so an error reply is reported with its own message and not as a misfit
  // of its data.
  if (envelope.IsError()) {
    common::LogLine(kEndpointError, fields({{"url", call.LoggedUrl()}}, envelope.message));
    return base::Refused(std::move(body), envelope.message);
  }
  if (base::Status fits = envelope.CheckData(call.Target()); !fits) {
    common::LogLine(kReadFailed, fields({{"url", call.LoggedUrl()}}, fits.error()));
    return base::Refused(std::move(body), fits.error());
  }
  return base::Received{std::move(body)};
}

}  // namespace

Client ClientFor(const config::Settings& settings, std::string host) {
  Client client;
  client.host = std::move(host);
  client.http.extra_ca_file = settings.open_api_ca_file;
  client.http.max_reply_bytes = static_cast<std::size_t>(settings.open_api_max_reply_bytes);
  client.http.max_reply_bytes_setting = config::Settings::kMaxReplyBytesKey;
  return client;
}

base::Received Client::Call(const Endpoint& endpoint, Params params, std::string_view access_token,
                            Params adds) const {
  base::Result<Sent> call = Send(*this, endpoint, params, access_token, adds);
  // Nothing was exchanged, so there are no reply bytes to give back.
  if (!call) return base::Refused({}, call.error());
  Sent& done = call.value();
  if (!done.reply) return SendFailed(done);
  // Nearly every reply is a success that fits: one pass settles it, and only
  // the rest are read in full, for their verdict and its texts.
  if (ReplyCertainlyFits(done.reply.body, done.Target())) {
    return base::Received{std::move(done.reply.body)};
  }
  return Judged(done, Envelope::Read(done.reply.body));
}

ReadReply Client::ReadCall(const Endpoint& endpoint, Params params,
                           std::string_view access_token) const {
  base::Result<Sent> call = Send(*this, endpoint, params, access_token, nullptr);
  if (!call) return ReadReply{base::Refused({}, call.error()), {}};
  Sent& done = call.value();
  if (!done.reply) return ReadReply{SendFailed(done), {}};
  // Parsed before Judged takes the body; the envelope owns its values and outlives those bytes.
  base::Result<Envelope> read = Envelope::Read(done.reply.body);
  ReadReply out{Judged(done, read), {}};
  // Handed over even when the verdict is a refusal, so after an error code the caller still gets
  // the code, message and data.
  if (read) out.envelope = std::move(read).value();
  return out;
}

}  // namespace service
