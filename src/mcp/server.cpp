#include "mcp/server.hpp"

#include <utility>

#include "mcp/answer_line.hpp"
#include "mcp/failure.hpp"
#include "mcp/json_rpc.hpp"
#include "mcp/json_text.hpp"
#include "mcp/line_read.hpp"
#include "mcp/plain_request.hpp"
#include "mcp/request_shape.hpp"
#include "mcp/server_core.hpp"

namespace mcp {

namespace {

// The envelope every message must fit before anything else is looked at; a
// bare null is a message without members.
bool FitsEnvelope(const Json& message) {
  if (message.is_null()) return true;
  if (!message.is_object()) return false;
  for (const char* text_member : {"jsonrpc", "method"}) {
    const Json& value = Member(message, text_member);
    if (!value.is_null() && !value.is_string()) return false;
  }
  return true;
}

std::string NullIdError(int code, std::string_view message) {
  return jsonrpc::ErrorLine(jsonrpc::kNullId, code, message);
}

// Frees the line text once nothing refers to it any more.
void Release(std::string* owned) {
  if (owned != nullptr) std::string().swap(*owned);
}

// The texts a request views, copied out of a line that is freed before the
// request is served.
struct DetachedTexts {
  std::string id_text, method;
};

void Detach(Incoming& request, DetachedTexts& kept) {
  kept.id_text = request.id_text;
  kept.method = request.method;
  request.id_text = kept.id_text;
  request.method = kept.method;
}

// A request the plain reader took apart.
void FromPlain(Incoming& request, jsonrpc::PlainRequest& plain) {
  request.id_text = plain.id_text;
  request.method = plain.method;
  if (plain.named || plain.arguments || plain.meta) TakeParams(plain, request.params);
}

}  // namespace

struct Server::Impl : ServerCore {
  Answer Handle(std::string_view line, std::string spare, std::optional<LongCall>* deferred);
  // A line handed over whole, emptied once it is read.
  Answer HandleOwned(std::string& line, std::optional<LongCall>* deferred);
  // A line the plain reader refused; `owned`, when given, holds it.
  Answer HandleRead(std::string_view line, Incoming& request, std::string* owned);
  Answer Serve(Incoming& request);
};

Server::Server(std::string name, std::string version, std::initializer_list<ServerOption> options)
    : impl_(std::make_shared<Impl>()) {
  for (const ServerOption& option : options) option(impl_->settings);
  impl_->tools = ToolTable(impl_->settings.middleware);
  impl_->SetIdentity(name, version);
}

void ServerCore::SetIdentity(std::string_view name, std::string_view version) {
  server_info = R"({"name":)";
  jsonrpc::AppendJsonString(server_info, name);
  server_info += R"(,"version":)";
  jsonrpc::AppendJsonString(server_info, version);
  server_info += '}';
  for (Keeping keeping : {Keeping::kNone, Keeping::kPublicHour}) {
    modern_members[static_cast<int>(keeping)] = ModernResultMembers(server_info, keeping);
  }
}

void Server::AddTool(Tool tool, ToolHandler handler, int group) {
  impl_->tools.Add(tool, std::move(handler), group);
}

std::optional<std::string> Server::HandleLine(std::string_view line, std::string spare,
                                              std::optional<LongCall>* deferred) {
  // Whatever goes wrong inside, the serving loop must get an answer it can
  // write, never an exception.
  try {
    return impl_->Handle(line, std::move(spare), deferred);
  } catch (...) {
    return NullIdError(jsonrpc::kInternalError, "internal error: " + CurrentFailure());
  }
}

std::optional<std::string> Server::HandleOwnedLine(std::string line,
                                                   std::optional<LongCall>* deferred) {
  try {
    return impl_->HandleOwned(line, deferred);
  } catch (...) {
    return NullIdError(jsonrpc::kInternalError, "internal error: " + CurrentFailure());
  }
}

std::vector<std::string> Server::Closing() {
  std::vector<std::string> lines;
  for (const auto& [id, id_text] : impl_->listening) {
    const std::string members =
        ModernResultMembers(impl_->server_info, Keeping::kNone,
                            R"("io.modelcontextprotocol/subscriptionId":)" + id_text);
    lines.push_back(jsonrpc::ResultLine(id_text, "{}", members));
  }
  impl_->listening.clear();
  return lines;
}

Server::LinePeek Server::Peek(std::string_view line) const {
  LinePeek peek;
  // Most lines are requests in the plain shape: only their id is read.
  if (std::optional<jsonrpc::PlainRequest> plain = jsonrpc::ReadPlainRequest(line)) {
    peek.id = Json::parse(plain->id_text, nullptr, false);
    if (plain->method == "ping") peek.kind = LinePeek::Kind::kPing;
    return peek;
  }
  std::optional<Json> message = jsonrpc::ReadLine(line);
  if (!message || !message->is_object()) return peek;
  peek.id = Member(*message, "id");
  if (TextMember(*message, "jsonrpc") != "2.0") return peek;
  const Json& method = Member(*message, "method");
  if (!method.is_string()) return peek;
  if (method == "ping" && !peek.id.is_null()) {
    peek.kind = LinePeek::Kind::kPing;
  } else if (method == "notifications/cancelled" && peek.id.is_null()) {
    peek.kind = LinePeek::Kind::kCancellation;
    peek.cancelled = Member(Member(*message, "params"), "requestId");
  }
  return peek;
}

Answer Server::Impl::Handle(std::string_view line, std::string spare,
                            std::optional<LongCall>* deferred) {
  Incoming request;
  request.line = std::move(spare);
  request.deferred = deferred;
  // Pings, tool lists and tool calls in their usual shape are most of what a
  // session sends; they are taken apart without building a document and
  // then go the same road as every other request.
  if (std::optional<jsonrpc::PlainRequest> plain = jsonrpc::ReadPlainRequest(line)) {
    FromPlain(request, *plain);
    return Serve(request);
  }
  return HandleRead(line, request, nullptr);
}

Answer Server::Impl::HandleOwned(std::string& line, std::optional<LongCall>* deferred) {
  Incoming request;
  request.deferred = deferred;
  if (std::optional<jsonrpc::PlainRequest> plain = jsonrpc::ReadPlainRequest(line)) {
    FromPlain(request, *plain);
    DetachedTexts kept;
    Detach(request, kept);
    Release(&line);
    return Serve(request);
  }
  return HandleRead(line, request, &line);
}

Answer Server::Impl::HandleRead(std::string_view line, Incoming& request, std::string* owned) {
  std::optional<Json> parsed = jsonrpc::ReadLine(line, owned);
  if (!parsed) return NullIdError(jsonrpc::kParseError, "Parse error");
  Json& message = *parsed;
  if (!FitsEnvelope(message)) return NullIdError(jsonrpc::kParseError, "Failed to parse message");
  const Json& id = Member(message, "id");
  if (TextMember(message, "jsonrpc") != "2.0") {
    return jsonrpc::ErrorLine(jsonrpc::IdAsWritten(line, id), jsonrpc::kInvalidRequest,
                              "Invalid JSON-RPC version");
  }
  request.notification = id.is_null();
  // An answer to a request of ours; this server never asks, so nothing waits for it.
  if (!request.notification && !Member(message, "result").is_null()) return std::nullopt;
  const std::string id_text = request.notification ? "" : jsonrpc::IdAsWritten(line, id);
  const std::string method = TextMember(message, "method");
  request.id_text = id_text;
  request.method = method;
  if (auto params = message.find("params"); params != message.end()) {
    TakeParams(std::move(*params), request.params);
  }
  Release(owned);
  return Serve(request);
}

Answer Server::Impl::Serve(Incoming& request) {
  // The modern era is chosen per request by its _meta; initialize always
  // opens the legacy one, also after a modern probe.
  const bool modern = settings.modern_era && request.params.meta && !request.notification &&
                      request.method != "initialize" && IsModern(request);
  request.era = modern ? Era::kModern : Era::kLegacy;
  return Dispatch(*this, request);
}

}  // namespace mcp
