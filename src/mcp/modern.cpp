#include <algorithm>
#include <array>

#include "mcp/answer_line.hpp"
#include "mcp/json_rpc.hpp"
#include "mcp/json_text.hpp"
#include "mcp/logging_levels.hpp"
#include "mcp/request_shape.hpp"
#include "mcp/server_core.hpp"

namespace mcp {
namespace {

constexpr std::string_view kModernVersion = "2026-07-28";
constexpr const char* kVersionKey = "io.modelcontextprotocol/protocolVersion";
constexpr const char* kCapabilitiesKey = "io.modelcontextprotocol/clientCapabilities";
constexpr const char* kClientInfoKey = "io.modelcontextprotocol/clientInfo";
constexpr const char* kLogLevelKey = "io.modelcontextprotocol/logLevel";
// The era's request keys: any of them makes a request modern, and then the
// required ones must be there. Its other keys (a notification's
// subscriptionId) and extensions' keys under the same prefix do not.
constexpr std::array<const char*, 4> kRequestKeys = {kVersionKey, kCapabilitiesKey, kClientInfoKey,
                                                     kLogLevelKey};

// Subscriptions in hand at once; each is held until it is cancelled or the
// input ends, so a host that never cancels cannot grow them without end.
constexpr std::size_t kMaxListening = 1024;

// What a model should know beyond the tool descriptions: which calls start
// long jobs, how to follow them, and what an upload address is for.
constexpr std::string_view kInstructions =
    "Tools of the Orvane open API for synthetic media: text to speech, custom voices, "
    "digital-human figures, file uploads and talking-head videos. create_audio_task, "
    "create_customised_audio, create_customised_person and create_video only start a job and "
    "return its id; follow it with get_audio_task_state, get_customised_audio, "
    "customised_person or video, at most every 10 to 30 seconds (speech takes seconds, voices "
    "and figures minutes to hours, videos minutes). create_upload_url returns a pre-signed "
    "address: the host must upload the file there itself with an HTTP PUT, then pass the "
    "returned address or id to the tool that needs the material. delete_* tools cannot be "
    "undone. Every call spends the account's quota; get_user_duration shows what is left.";

std::string Refused(Incoming& request, std::string_view message) {
  return ErrorAnswer(request, jsonrpc::kInvalidParams, message);
}

// Adds a data object so that a client can pick another version, such as
// {"supported":["2026-07-28"],"requested":"2025-01-01"}. No quotes are written around the
// requested value here; IdText has to supply them.
std::string UnsupportedVersion(Incoming& request, const Json& requested) {
  std::string data = R"({"supported":[")";
  data += kModernVersion;
  data += R"("],"requested":)";
  data += jsonrpc::IdText(requested);
  data += '}';
  return ErrorAnswer(request, jsonrpc::kUnsupportedProtocolVersion, "Unsupported protocol version",
                     data);
}

std::string NoSuchMethod(Incoming& request) {
  std::string message = "Method ";
  message += request.method;
  message += " not found";
  return ErrorAnswer(request, jsonrpc::kMethodNotFound, message);
}

}  // namespace

bool IsModern(const Incoming& request) {
  // Most requests carry no _meta: no look-up for them.
  if (!request.params.meta) return false;
  const Json& meta = *request.params.meta;
  return std::any_of(kRequestKeys.begin(), kRequestKeys.end(),
                     [&meta](const char* key) { return meta.contains(key); });
}

base::Status CheckModernMeta(Incoming& request) {
  const Json& meta = request.params.Meta();
  auto found = meta.find(kVersionKey);
  if (found == meta.end()) {
    return base::Fail(Refused(
        request, std::string("missing _meta field ") + kVersionKey + ": expected a string"));
  }
  const Json& version = *found;
  if (!version.is_string()) {
    return base::Fail(
        Refused(request, std::string("invalid _meta: ") + kVersionKey + " must be a string"));
  }
  if (version.get_ref<const std::string&>() != kModernVersion) {
    return base::Fail(UnsupportedVersion(request, version));
  }
  auto capabilities = meta.find(kCapabilitiesKey);
  if (capabilities == meta.end() || !capabilities->is_object()) {
    return base::Fail(Refused(
        request, std::string("missing _meta field ") + kCapabilitiesKey + ": expected an object"));
  }
  auto client = meta.find(kClientInfoKey);
  if (client != meta.end() && !client->is_object()) {
    return base::Fail(
        Refused(request, std::string("invalid _meta: ") + kClientInfoKey + " must be an object"));
  }
  auto level = meta.find(kLogLevelKey);
  if (level != meta.end() && (!level->is_string() || !IsLoggingLevel(level->get<std::string>()))) {
    return base::Fail(Refused(request, std::string("invalid _meta: ") + kLogLevelKey +
                                           " must be one of " + LoggingLevelList()));
  }
  return base::Ok{};
}

bool ViewOffered(const ServerCore& core, const Incoming& request) {
  switch (core.settings.view.mode) {
    case AppView::Mode::kOff:
      return false;
    case AppView::Mode::kOn:
      return true;
    case AppView::Mode::kAuto:
      break;
  }
  if (request.era != Era::kModern) return core.legacy_declares_view;
  return DeclaresApps(Member(request.params.Meta(), kCapabilitiesKey));
}

Answer Discover(ServerCore& core, Incoming& request) {
  std::string result = R"({"supportedVersions":[")";
  result += kModernVersion;
  result += R"("],"capabilities":)";
  if (ViewOffered(core, request)) {
    // The view is read as a resource, so a client that gets it learns both.
    result += R"({"extensions":{"io.modelcontextprotocol/ui":{}},"resources":{})";
    result += core.tools.empty() ? "}" : R"(,"tools":{}})";
  } else {
    result += core.tools.empty() ? "{}" : R"({"tools":{}})";
  }
  result += R"(,"instructions":)";
  if (core.settings.instructions_addendum.empty()) {
    jsonrpc::AppendJsonString(result, kInstructions);
  } else {
    jsonrpc::AppendJsonString(
        result, std::string(kInstructions) + " " + core.settings.instructions_addendum);
  }
  result += '}';
  // Nothing here changes while the process runs.
  return ResultAnswer(core, request, result, Keeping::kPublicHour);
}

// Elsewhere the modern era has no resources, as before the view.
Answer ModernListResources(ServerCore& core, Incoming& request) {
  if (!ViewOffered(core, request)) return NoSuchMethod(request);
  return ListResources(core, request);
}

Answer ModernReadResource(ServerCore& core, Incoming& request) {
  if (!ViewOffered(core, request)) return NoSuchMethod(request);
  return ReadResource(core, request);
}

// This server's lists never change, so a subscription is acknowledged with
// none of the asked-for notification types and then stays quiet until it is
// cancelled or the input ends.
Answer Listen(ServerCore& core, Incoming& request) {
  if (core.listening.size() >= kMaxListening) {
    // The revision names no code for a limit; this is the request's own failure.
    return ErrorAnswer(request, jsonrpc::kInternalError,
                       "too many open subscriptions: at most " + std::to_string(kMaxListening) +
                           "; cancel one before opening another");
  }
  core.listening.emplace_back(Json::parse(request.id_text, nullptr, false), request.id_text);
  std::string line =
      R"({"jsonrpc":"2.0","method":"notifications/subscriptions/acknowledged","params":{"_meta":{"io.modelcontextprotocol/subscriptionId":)";
  line += request.id_text;
  line += R"(},"notifications":{}}})";
  return line;
}

Answer Cancelled(ServerCore& core, Incoming& notice) {
  const Json& params = notice.params.Rest();
  if (auto id = params.find("requestId"); params.is_object() && id != params.end()) {
    std::erase_if(core.listening, [&id](const auto& open) { return open.first == *id; });
  }
  return std::nullopt;
}

}  // namespace mcp
