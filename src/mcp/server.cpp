#include "mcp/server.hpp"

#include <exception>
#include <utility>

#include "mcp/base64.hpp"
#include "mcp/failure.hpp"
#include "mcp/json_rpc.hpp"
#include "mcp/request_shape.hpp"

namespace mcp {

namespace {

using jsonrpc::ErrorLine;
using jsonrpc::ResultLine;

constexpr const char* kProtocolVersion = "2024-11-05";

const Json& Member(const Json& object, const char* key) {
  static const Json absent;
  if (!object.is_object()) return absent;
  auto it = object.find(key);
  return it == object.end() ? absent : *it;
}

std::string TextMember(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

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

// Argument numbers reach handlers as doubles whatever their written form, so
// 480 and 480.0 behave the same downstream.
void NumbersToDouble(Json& value) {
  if (value.is_number_integer()) {
    value = value.get<double>();
  } else if (value.is_structured()) {
    for (Json& element : value) NumbersToDouble(element);
  }
}

// {"content":[{"type":"text","text":…},…]} and "isError":true when set.
std::string ToolResultText(CallToolResult result) {
  std::string out = R"({"content":[)";
  for (TextContent& item : result.content) {
    if (out.back() == '}') out += ',';
    out += R"({"type":"text","text":)";
    jsonrpc::AppendQuoted(out, item.text);
    out += '}';
  }
  out += ']';
  if (result.is_error) out += R"(,"isError":true)";
  out += '}';
  return out;
}

bool IsLoggingLevel(const std::string& level) {
  for (const char* known :
       {"debug", "info", "notice", "warning", "error", "critical", "alert", "emergency"}) {
    if (level == known) return true;
  }
  return false;
}

}  // namespace

struct Server::Impl {
  std::string name;
  std::string version;
  ServerSettings settings;
  bool has_tools = false;
  struct Entry {
    Tool tool;
    ToolHandler handler;
    size_t listed_at = 0;  // where the definition starts in `listed`
  };
  std::map<std::string, Entry> tools;  // byte order of names
  // The whole result {"tools":[…]}, every definition as "tools/list" writes
  // it in name order, so the page after any cursor is its head and a tail.
  // Built on the first list after a change, then reused.
  static constexpr std::string_view kListedHead = R"({"tools":[)";
  std::string listed;
  bool listed_current = false;
  std::string page;  // the last page after a cursor

  void BuildListed();
  // {"tools":[…]} from `first` on; valid until the next call.
  std::string_view ToolsResult(std::map<std::string, Entry>::iterator first);

  std::optional<std::string> Handle(std::string_view line);
  // The answer to a plain request of the kinds most sent; nullopt leaves the
  // line to the general reader.
  std::optional<std::string> AnswerPlain(jsonrpc::PlainRequest plain);
  std::string Dispatch(const Json& id, const std::string& method, const Json& message);

  // Every method this server decodes: the params it reads and its answer.
  struct Method {
    std::string_view name;
    std::vector<ParamField> params;
    std::string (Impl::*answer)(const Json& id, const Json& params);
  };
  static const Method* FindMethod(std::string_view name);

  std::string Initialize(const Json& id, const Json& params);
  std::string Ping(const Json& id, const Json& params);
  std::string ListTools(const Json& id, const Json& params);
  std::string CallTool(const Json& id, const Json& params);
  std::string RunTool(std::string_view id_text, CallToolRequest request);
  std::string SetLevel(const Json& id, const Json& params);
  std::string ListResources(const Json& id, const Json& params);
  std::string ListResourceTemplates(const Json& id, const Json& params);
  std::string ReadResource(const Json& id, const Json& params);
};

const Server::Impl::Method* Server::Impl::FindMethod(std::string_view name) {
  using K = ParamKind;
  static const std::vector<Method> methods = {
      {"initialize",
       {{"protocolVersion", K::kString, {}},
        {"capabilities", K::kObject, {}},
        {"clientInfo", K::kObject, {{"name", K::kString, {}}, {"version", K::kString, {}}}}},
       &Impl::Initialize},
      {"ping", {}, &Impl::Ping},
      {"tools/list", {{"cursor", K::kString, {}}}, &Impl::ListTools},
      {"tools/call", {{"name", K::kString, {}}, {"arguments", K::kObject, {}}}, &Impl::CallTool},
      {"resources/list", {{"cursor", K::kString, {}}}, &Impl::ListResources},
      {"resources/templates/list", {{"cursor", K::kString, {}}}, &Impl::ListResourceTemplates},
      {"resources/read",
       {{"uri", K::kString, {}}, {"arguments", K::kObject, {}}},
       &Impl::ReadResource},
      {"logging/setLevel", {{"level", K::kString, {}}}, &Impl::SetLevel},
  };
  for (const Method& method : methods) {
    if (method.name == name) return &method;
  }
  return nullptr;
}

Server::Server(std::string name, std::string version, std::initializer_list<ServerOption> options)
    : impl_(std::make_shared<Impl>()) {
  impl_->name = std::move(name);
  impl_->version = std::move(version);
  for (const ServerOption& option : options) option(impl_->settings);
}

void Server::AddTool(Tool tool, ToolHandler handler) {
  impl_->has_tools = true;
  impl_->tools.insert_or_assign(std::string(tool.name), Impl::Entry{tool, std::move(handler)});
  impl_->listed_current = false;
}

std::optional<std::string> Server::HandleLine(std::string_view line) {
  // Whatever goes wrong inside, the serving loop must get an answer it can
  // write, never an exception.
  try {
    return impl_->Handle(line);
  } catch (...) {
    return ErrorLine(nullptr, jsonrpc::kInternalError, "internal error: " + CurrentFailure());
  }
}

std::optional<std::string> Server::Impl::Handle(std::string_view line) {
  // Pings and full tool lists are most of what a session sends; in their
  // usual shape they are answered without building a document.
  if (std::optional<jsonrpc::PlainRequest> plain = jsonrpc::ReadPlainRequest(line)) {
    if (std::optional<std::string> answer = AnswerPlain(std::move(*plain))) return answer;
  }
  std::optional<Json> parsed = jsonrpc::ReadLine(line);
  if (!parsed) return ErrorLine(nullptr, jsonrpc::kParseError, "Parse error");
  const Json& message = *parsed;
  if (!FitsEnvelope(message)) {
    return ErrorLine(nullptr, jsonrpc::kParseError, "Failed to parse message");
  }
  const Json& id = Member(message, "id");
  if (TextMember(message, "jsonrpc") != "2.0") {
    return ErrorLine(id, jsonrpc::kInvalidRequest, "Invalid JSON-RPC version");
  }
  if (id.is_null()) {
    if (CheckParams(message, {})) {
      return ErrorLine(nullptr, jsonrpc::kParseError, "Failed to parse notification");
    }
    return std::nullopt;
  }
  // An answer to a request of ours; this server never asks, so nothing waits for it.
  if (!Member(message, "result").is_null()) return std::nullopt;
  return Dispatch(id, TextMember(message, "method"), message);
}

std::string Server::Impl::Dispatch(const Json& id, const std::string& method, const Json& message) {
  if (method == "prompts/list" || method == "prompts/get") {
    return ErrorLine(id, jsonrpc::kMethodNotFound, "prompts not supported");
  }
  const Method* found = FindMethod(method);
  if (found == nullptr) {
    return ErrorLine(id, jsonrpc::kMethodNotFound, "Method " + method + " not found");
  }
  if (auto fault = CheckParams(message, found->params)) {
    return ErrorLine(id, jsonrpc::kInvalidRequest, "unparsable " + method + " request: " + *fault);
  }
  return (this->*found->answer)(id, Member(message, "params"));
}

std::string Server::Impl::Ping(const Json& id, const Json&) {
  return ResultLine(id, "{}");
}

std::string Server::Impl::ListResources(const Json& id, const Json&) {
  if (!settings.has_resources) {
    return ErrorLine(id, jsonrpc::kMethodNotFound, "resources not supported");
  }
  return ResultLine(id, R"({"resources":[]})");
}

std::string Server::Impl::ListResourceTemplates(const Json& id, const Json&) {
  if (!settings.has_resources) {
    return ErrorLine(id, jsonrpc::kMethodNotFound, "resources not supported");
  }
  return ResultLine(id, R"({"resourceTemplates":[]})");
}

std::string Server::Impl::ReadResource(const Json& id, const Json& params) {
  if (!settings.has_resources) {
    return ErrorLine(id, jsonrpc::kMethodNotFound, "resources not supported");
  }
  return ErrorLine(
      id, jsonrpc::kResourceNotFound,
      "handler not found for resource URI '" + TextMember(params, "uri") + "': resource not found");
}

std::string Server::Impl::Initialize(const Json& id, const Json&) {
  OrderedJson capabilities = OrderedJson::object();
  if (settings.logging) capabilities["logging"] = OrderedJson::object();
  if (settings.has_resources) {
    OrderedJson resources = OrderedJson::object();
    if (settings.resources_subscribe) resources["subscribe"] = true;
    if (settings.resources_list_changed) resources["listChanged"] = true;
    capabilities["resources"] = std::move(resources);
  }
  if (has_tools) capabilities["tools"] = OrderedJson::object();

  OrderedJson result;
  result["protocolVersion"] = kProtocolVersion;
  result["capabilities"] = std::move(capabilities);
  result["serverInfo"]["name"] = name;
  result["serverInfo"]["version"] = version;
  return ResultLine(id, jsonrpc::Dump(result));
}

std::string Server::Impl::ListTools(const Json& id, const Json& params) {
  if (!has_tools) return ErrorLine(id, jsonrpc::kMethodNotFound, "tools not supported");
  auto first = tools.begin();
  if (std::string cursor = TextMember(params, "cursor"); !cursor.empty()) {
    Base64Decoded after = DecodeBase64(cursor);
    if (after.error) return ErrorLine(id, jsonrpc::kInvalidParams, *after.error);
    first = tools.upper_bound(after.bytes);
  }
  return ResultLine(id, ToolsResult(first));
}

std::string_view Server::Impl::ToolsResult(std::map<std::string, Entry>::iterator first) {
  if (!listed_current) BuildListed();
  if (first == tools.begin()) return listed;
  page = kListedHead;
  page += first == tools.end() ? std::string_view("]}")
                               : std::string_view(listed).substr(first->second.listed_at);
  return page;
}

void Server::Impl::BuildListed() {
  listed = kListedHead;
  for (auto& [name, entry] : tools) {
    if (listed.size() > kListedHead.size()) listed += ',';
    entry.listed_at = listed.size();
    listed += entry.tool.Listed();
  }
  listed += "]}";
  listed_current = true;
}

std::optional<std::string> Server::Impl::AnswerPlain(jsonrpc::PlainRequest plain) {
  if (!plain.named) {
    if (plain.method == "ping") return jsonrpc::ResultLineForIdText(plain.id_text, "{}");
    if (plain.method == "tools/list" && has_tools) {
      return jsonrpc::ResultLineForIdText(plain.id_text, ToolsResult(tools.begin()));
    }
    return std::nullopt;
  }
  if (plain.method != "tools/call") return std::nullopt;
  CallToolRequest request;
  request.name = plain.name;
  request.arguments = std::move(plain.arguments);
  return RunTool(plain.id_text, std::move(request));
}

std::string Server::Impl::CallTool(const Json& id, const Json& params) {
  CallToolRequest request;
  request.name = TextMember(params, "name");
  if (const Json& arguments = Member(params, "arguments"); !arguments.is_null()) {
    request.arguments = arguments;
  }
  request.meta = Member(params, "_meta");
  return RunTool(jsonrpc::IdText(id), std::move(request));
}

std::string Server::Impl::RunTool(std::string_view id_text, CallToolRequest request) {
  if (!has_tools) {
    return jsonrpc::ErrorLineForIdText(id_text, jsonrpc::kMethodNotFound, "tools not supported");
  }
  request.method = "tools/call";
  auto found = tools.find(request.name);
  if (found == tools.end()) {
    return jsonrpc::ErrorLineForIdText(id_text, jsonrpc::kInvalidParams,
                                       "tool '" + request.name + "' not found: tool not found");
  }
  if (request.arguments) NumbersToDouble(*request.arguments);

  // Built anew for every call, last entry first, so the first registered
  // middleware sees the call before all others. Without a recovery entry an
  // escaping exception still ends as an error answer, not as a dead server.
  auto run = [this, &found](const orvane::CallContext& ctx, const CallToolRequest& call) {
    ToolHandler chain = found->second.handler;
    for (auto it = settings.middleware.rbegin(); it != settings.middleware.rend(); ++it) {
      chain = (*it)(std::move(chain));
    }
    return chain(ctx, call);
  };
  ToolResponse response =
      GuardedCall("unhandled exception in", run, orvane::CallContext{}, request);
  if (response.error) {
    return jsonrpc::ErrorLineForIdText(id_text, jsonrpc::kInternalError, *response.error);
  }
  return jsonrpc::ResultLineForIdText(
      id_text, ToolResultText(std::move(response.result).value_or(CallToolResult{})));
}

std::string Server::Impl::SetLevel(const Json& id, const Json& params) {
  if (!settings.logging) return ErrorLine(id, jsonrpc::kMethodNotFound, "logging not supported");
  static constexpr const char* kLevels =
      "debug, info, notice, warning, error, critical, alert, emergency";
  const Json& level = Member(params, "level");
  if (level.is_null()) {
    return ErrorLine(id, jsonrpc::kInvalidParams,
                     std::string("missing logging level: expected one of ") + kLevels);
  }
  if (!IsLoggingLevel(level.get<std::string>())) {
    return ErrorLine(
        id, jsonrpc::kInvalidParams,
        "invalid logging level \"" + level.get<std::string>() + "\": expected one of " + kLevels);
  }
  return ResultLine(id, "{}");
}

}  // namespace mcp
