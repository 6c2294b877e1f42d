#include "mcp/base64.hpp"
#include "mcp/json_rpc.hpp"
#include "mcp/logging_levels.hpp"
#include "mcp/request_shape.hpp"
#include "mcp/server_core.hpp"

namespace mcp {
namespace {

constexpr const char* kProtocolVersion = "2024-11-05";

// The call the params ask for; their arguments and _meta move into it.
CallToolRequest ToolCallOf(Incoming& request) {
  CallToolRequest call;
  if (jsonrpc::PlainRequest* plain = request.plain) {
    call.name = plain->name;
    call.arguments = std::move(plain->arguments);
    if (plain->meta) call.meta = std::move(*plain->meta);
    return call;
  }
  call.name = TextMember(request.params, "name");
  if (request.params.is_object()) {
    auto arguments = request.params.find("arguments");
    if (arguments != request.params.end() && !arguments->is_null()) {
      call.arguments = std::move(*arguments);
    }
    auto meta = request.params.find("_meta");
    if (meta != request.params.end()) call.meta = std::move(*meta);
  }
  return call;
}

}  // namespace

Answer Initialize(ServerCore& core, Incoming& request) {
  core.legacy_declares_view = DeclaresApps(Member(request.params, "capabilities"));
  // Written member by member, in the order a document would have them.
  std::string result = R"({"protocolVersion":")";
  result += kProtocolVersion;
  result += R"(","capabilities":{)";
  const auto member = [&result](std::string_view text) {
    if (result.back() != '{') result += ',';
    result += text;
  };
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
  return ResultAnswer(request, result);
}

Answer Ping(ServerCore&, Incoming& request) {
  return ResultAnswer(request, "{}");
}

Answer NoPrompts(ServerCore&, Incoming& request) {
  return ErrorAnswer(request, jsonrpc::kMethodNotFound, "prompts not supported");
}

Answer ListResources(ServerCore& core, Incoming& request) {
  if (ViewOffered(core, request)) return ResultAnswer(request, AppResourceList(core.settings.view));
  return ResultAnswer(request, R"({"resources":[]})");
}

Answer ListResourceTemplates(ServerCore&, Incoming& request) {
  return ResultAnswer(request, R"({"resourceTemplates":[]})");
}

Answer ReadResource(ServerCore& core, Incoming& request) {
  if (ViewOffered(core, request) && TextMember(request.params, "uri") == core.settings.view.uri) {
    if (core.view_read.empty()) core.view_read = AppResourceRead(core.settings.view);
    return ResultAnswer(request, core.view_read);
  }
  return ErrorAnswer(request, jsonrpc::kResourceNotFound,
                     "handler not found for resource URI '" + TextMember(request.params, "uri") +
                         "': resource not found");
}

Answer SetLevel(ServerCore&, Incoming& request) {
  const Json& level = Member(request.params, "level");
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
  return ResultAnswer(request, "{}");
}

Answer ListTools(ServerCore& core, Incoming& request) {
  const std::string cursor = TextMember(request.params, "cursor");
  const AppView* view = ViewOffered(core, request) ? &core.settings.view : nullptr;
  if (cursor.empty()) return ResultAnswer(request, core.tools.List(request.modern, view, true));
  base::Result<std::string> after = DecodeBase64(cursor);
  if (!after) return ErrorAnswer(request, jsonrpc::kInvalidParams, after.error());
  return ResultAnswer(request, core.tools.List(request.modern, view, false, after.value()));
}

Answer CallTool(ServerCore& core, Incoming& request) {
  CallToolRequest call = ToolCallOf(request);
  if (!core.tools.Has(call.name)) {
    return ErrorAnswer(request, jsonrpc::kInvalidParams,
                       "tool '" + call.name + "' not found: tool not found");
  }
  ToolResponse response = core.tools.Call(std::move(call));
  if (response.error) return ErrorAnswer(request, jsonrpc::kInternalError, *response.error);
  return ResultAnswer(request, ToolResultText(response.result.value_or(CallToolResult{})));
}

}  // namespace mcp
