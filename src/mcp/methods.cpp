#include "mcp/base64.hpp"
#include "mcp/json_rpc.hpp"
#include "mcp/json_text.hpp"
#include "mcp/logging_levels.hpp"
#include "mcp/request_shape.hpp"
#include "mcp/server_core.hpp"

namespace mcp {
namespace {

constexpr const char* kProtocolVersion = "2024-11-05";

// The call the params ask for; their name, arguments and _meta move into it.
CallToolRequest ToolCallOf(Incoming& request) {
  CallToolRequest call;
  call.name = std::move(request.params.name);
  call.arguments = std::move(request.params.arguments);
  if (request.params.meta) call.meta = std::move(*request.params.meta);
  return call;
}

// {"content":[{"type":"text","text":…},…]} and "isError":true when set.
std::string ToolResultText(const CallToolResult& result) {
  std::string out = R"({"content":[)";
  for (const TextContent& item : result.content) {
    if (out.back() == '}') out += ',';
    out += R"({"type":"text","text":)";
    jsonrpc::AppendJsonString(out, item.text);
    out += '}';
  }
  out += ']';
  if (result.is_error) out += R"(,"isError":true)";
  out += '}';
  return out;
}

}  // namespace

Answer Initialize(ServerCore& core, Incoming& request) {
  core.legacy_declares_view = DeclaresApps(Member(request.params.Rest(), "capabilities"));
  // Written member by member, in the order a document would have them.
  std::string result = R"({"protocolVersion":")";
  result += kProtocolVersion;
  result += R"(","capabilities":{)";
  const auto member = [&result](std::string_view text) {
    if (result.back() != '{') result += ',';
    result += text;
  };
  // A client that gets the view learns that the server speaks its extension.
  if (ViewOffered(core, request)) member(R"("extensions":{"io.modelcontextprotocol/ui":{}})");
  if (core.settings.logging) member(R"("logging":{})");
  if (core.settings.has_resources) {
    member(R"("resources":{)");
    if (core.settings.resources_subscribe) member(R"("subscribe":true)");
    if (core.settings.resources_list_changed) member(R"("listChanged":true)");
    result += '}';
  }
  if (!core.tools.empty()) member(R"("tools":{})");
  result += R"(},"serverInfo":)";
  result += core.server_info;
  result += '}';
  return ResultAnswer(core, request, result);
}

Answer Ping(ServerCore& core, Incoming& request) {
  return ResultAnswer(core, request, "{}");
}

Answer NoPrompts(ServerCore&, Incoming& request) {
  return ErrorAnswer(request, jsonrpc::kMethodNotFound, "prompts not supported");
}

Answer ListResources(ServerCore& core, Incoming& request) {
  if (ViewOffered(core, request)) {
    return ResultAnswer(core, request, AppResourceList(core.settings.view));
  }
  return ResultAnswer(core, request, R"({"resources":[]})");
}

Answer ListResourceTemplates(ServerCore& core, Incoming& request) {
  return ResultAnswer(core, request, R"({"resourceTemplates":[]})");
}

Answer ReadResource(ServerCore& core, Incoming& request) {
  if (ViewOffered(core, request) &&
      TextMember(request.params.Rest(), "uri") == core.settings.view.uri) {
    if (core.view_read.empty()) core.view_read = AppResourceRead(core.settings.view);
    return ResultAnswer(core, request, core.view_read);
  }
  return ErrorAnswer(request, jsonrpc::kResourceNotFound,
                     "handler not found for resource URI '" +
                         TextMember(request.params.Rest(), "uri") + "': resource not found");
}

Answer SetLevel(ServerCore& core, Incoming& request) {
  const Json& level = Member(request.params.Rest(), "level");
  if (level.is_null()) {
    return ErrorAnswer(request, jsonrpc::kInvalidParams,
                       "missing logging level: expected one of " + LoggingLevelList());
  }
  const std::string& name = level.get_ref<const std::string&>();
  if (!IsLoggingLevel(name)) {
    return ErrorAnswer(
        request, jsonrpc::kInvalidParams,
        "invalid logging level \"" + name + "\": expected one of " + LoggingLevelList());
  }
  return ResultAnswer(core, request, "{}");
}

Answer ListTools(ServerCore& core, Incoming& request) {
  const std::string cursor = TextMember(request.params.Rest(), "cursor");
  const AppView* view = ViewOffered(core, request) ? &core.settings.view : nullptr;
  if (cursor.empty()) {
    return ResultAnswer(core, request, core.tools.List(request.era, view, true),
                        Keeping::kPublicHour);
  }
  base::Result<std::string> after = DecodeBase64(cursor);
  if (!after) return ErrorAnswer(request, jsonrpc::kInvalidParams, after.error());
  return ResultAnswer(core, request, core.tools.List(request.era, view, false, after.value()),
                      Keeping::kPublicHour);
}

Answer CallTool(ServerCore& core, Incoming& request) {
  CallToolRequest call = ToolCallOf(request);
  if (!core.tools.Has(call.name)) {
    return ErrorAnswer(request, jsonrpc::kInvalidParams,
                       "tool '" + call.name + "' not found: tool not found");
  }
  const ToolResponse response = core.tools.Call(std::move(call));
  if (!response) return ErrorAnswer(request, jsonrpc::kInternalError, response.error());
  return ResultAnswer(core, request, ToolResultText(response.value()));
}

Answer Ignored(ServerCore&, Incoming&) {
  return std::nullopt;
}

}  // namespace mcp
