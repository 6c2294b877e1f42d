#include "mcp/server.hpp"

#include <utility>

#include "mcp/failure.hpp"
#include "mcp/json_rpc.hpp"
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

// A plain request as the general reader would have taken it apart.
Incoming FromPlain(jsonrpc::PlainRequest plain) {
  Incoming request;
  request.id_text = plain.id_text;
  request.method = plain.method;
  if (plain.named || plain.meta) request.params = Json::object();
  if (plain.named) request.params["name"] = plain.name;
  if (plain.arguments) request.params["arguments"] = std::move(*plain.arguments);
  if (plain.meta) request.params["_meta"] = std::move(*plain.meta);
  return request;
}

// Frees the line text once nothing refers to it any more.
void Release(std::string* owned) {
  if (owned != nullptr) std::string().swap(*owned);
}

}  // namespace

struct Server::Impl : ServerCore {
  // `owned`, when given, holds the line and is emptied once it is read.
  Answer Handle(std::string_view line, std::string* owned);
  Answer Serve(Incoming request);
};

Server::Server(std::string name, std::string version, std::initializer_list<ServerOption> options)
    : impl_(std::make_shared<Impl>()) {
  for (const ServerOption& option : options) option(impl_->settings);
  impl_->tools = ToolTable(impl_->settings.middleware);
  OrderedJson info = {{"name", name}, {"version", version}};
  impl_->server_info = jsonrpc::Dump(info);
  impl_->era_tail = R"("resultType":"complete","_meta":{"io.modelcontextprotocol/serverInfo":)" +
                    impl_->server_info + "}";
  impl_->name = std::move(name);
  impl_->version = std::move(version);
}

void Server::AddTool(Tool tool, ToolHandler handler) {
  impl_->tools.Add(tool, std::move(handler));
}

std::optional<std::string> Server::HandleLine(std::string_view line) {
  // Whatever goes wrong inside, the serving loop must get an answer it can
  // write, never an exception.
  try {
    return impl_->Handle(line, nullptr);
  } catch (...) {
    return NullIdError(jsonrpc::kInternalError, "internal error: " + CurrentFailure());
  }
}

std::optional<std::string> Server::HandleOwnedLine(std::string line) {
  try {
    return impl_->Handle(line, &line);
  } catch (...) {
    return NullIdError(jsonrpc::kInternalError, "internal error: " + CurrentFailure());
  }
}

std::vector<std::string> Server::Closing() {
  std::vector<std::string> lines;
  for (const auto& [id, id_text] : impl_->listening) {
    const std::string result =
        R"({"resultType":"complete","_meta":{"io.modelcontextprotocol/subscriptionId":)" + id_text +
        R"(,"io.modelcontextprotocol/serverInfo":)" + impl_->server_info + "}}";
    lines.push_back(jsonrpc::ResultLine(id_text, result));
  }
  impl_->listening.clear();
  return lines;
}

Answer Server::Impl::Handle(std::string_view line, std::string* owned) {
  // Pings, tool lists and tool calls in their usual shape are most of what a
  // session sends; they are taken apart without building a document and
  // then go the same road as every other request.
  if (std::optional<jsonrpc::PlainRequest> plain = jsonrpc::ReadPlainRequest(line)) {
    Incoming request = FromPlain(std::move(*plain));
    Release(owned);
    return Serve(std::move(request));
  }
  std::optional<Json> parsed = jsonrpc::ReadLine(line, owned);
  if (!parsed) return NullIdError(jsonrpc::kParseError, "Parse error");
  Json& message = *parsed;
  if (!FitsEnvelope(message)) return NullIdError(jsonrpc::kParseError, "Failed to parse message");
  const Json& id = Member(message, "id");
  if (TextMember(message, "jsonrpc") != "2.0") {
    return jsonrpc::ErrorLine(jsonrpc::IdAsWritten(line, id), jsonrpc::kInvalidRequest,
                              "Invalid JSON-RPC version");
  }
  if (id.is_null()) return Notice(*this, TextMember(message, "method"), Member(message, "params"));
  // An answer to a request of ours; this server never asks, so nothing waits for it.
  if (!Member(message, "result").is_null()) return std::nullopt;
  Incoming request;
  request.id_text = jsonrpc::IdAsWritten(line, id);
  request.method = TextMember(message, "method");
  if (auto params = message.find("params"); params != message.end()) {
    request.params = std::move(*params);
  }
  Release(owned);
  return Serve(std::move(request));
}

Answer Server::Impl::Serve(Incoming request) {
  // The modern era is chosen per request by its _meta; initialize always
  // opens the legacy one, also after a modern probe.
  request.modern =
      settings.modern_era && request.method != "initialize" && IsModern(request.params);
  return Dispatch(*this, request);
}

}  // namespace mcp
