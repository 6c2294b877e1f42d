/*
 * Answers the legacy era's methods, several of which the modern era shares. A handler gets the
 * server's core and one request and returns a result line, an error line or nothing, with results
 * put together as JSON text by appending. Initialize leaves in the core what later decisions about
 * the view rest on, and ReadResource keeps the view's text there. A tool call either runs at once
 * or is handed back through request.deferred to run later.
 */
#include "mcp/base64.hpp"
#include "mcp/json_rpc.hpp"
#include "mcp/json_text.hpp"
#include "mcp/logging_levels.hpp"
#include "mcp/long_call.hpp"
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
    // Only a finished item ends in '}', so the first one, which follows '[', gets no comma and
    // every later one does.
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

// The call as one that runs off the reading loop; it answers like one run
// in line, unless it was cancelled.
LongCall Deferred(ServerCore& core, Incoming& request, CallToolRequest call) {
  LongCall deferred;
  // The call holds its own copy of the id, because it answers after this handler has returned.
  deferred.id_text = std::string(request.id_text);
  // With exceptions off, text that does not parse gives a discarded value instead of a throw.
  deferred.id = Json::parse(request.id_text, nullptr, false);
  // Has to be read before the capture below moves the call, and its _meta with it, into the
  // lambda.
  deferred.progress_token = ProgressTokenOf(call.meta);
  deferred.tools = &core.tools;
  // The core is held by reference and must outlive the call. The lambda is mutable because running
  // it moves the request out, so it can be run only once.
  deferred.run = [&core, call = std::move(call), era = request.era,
                  id_text = deferred.id_text](CallControl& control) mutable -> Answer {
    // Cancelled before it started: the tool is not run at all. The same check after the call drops
    // the result of one cancelled while it ran.
    if (control.Interrupted() == Interruption::kCancelled) return std::nullopt;
    call.control = &control;
    const ToolResponse response = core.tools.Call(std::move(call));
    if (control.Interrupted() == Interruption::kCancelled) return std::nullopt;
    // Stands in for the original request, with just the id and the era filled in for the answer.
    Incoming answered;
    answered.id_text = id_text;
    answered.era = era;
    // A call that failed as a whole becomes a JSON-RPC error, while a tool's own failure travels
    // inside the result as isError.
    if (!response) return ErrorAnswer(answered, jsonrpc::kInternalError, response.error());
    return ResultAnswer(core, answered, ToolResultText(response.value()));
  };
  return deferred;
}

}  // namespace

Answer Initialize(ServerCore& core, Incoming& request) {
  // Must be stored before ViewOffered is asked below: in auto mode a legacy request is judged by
  // this flag, here and in later list and read requests.
  core.legacy_declares_view = DeclaresApps(Member(request.params.Rest(), "capabilities"));
  // Written member by member, in the order a document would have them.
  std::string result = R"({"protocolVersion":")";
  result += kProtocolVersion;
  result += R"(","capabilities":{)";
  const auto member = [&result](std::string_view text) {
    // The text ends in '{' only when an object has just been opened, so this also serves the
    // nested resources object: with both flags on it becomes
    // "resources":{"subscribe":true,"listChanged":true}.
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
  // Spliced in as it stands, so it must already be a complete JSON value.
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
  // When the view is not offered, its URI gets the same not-found answer as an unknown one.
  if (ViewOffered(core, request) &&
      TextMember(request.params.Rest(), "uri") == core.settings.view.uri) {
    // Built on the first read and reused after that, so a later change to the view's settings
    // would not show.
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
  // get_ref throws for anything but a string; the method table's check of level as a text comes
  // before this handler.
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
  // The cursor is base64 text; once decoded, it tells List where to go on.
  base::Result<std::string> after = DecodeBase64(cursor);
  if (!after) return ErrorAnswer(request, jsonrpc::kInvalidParams, after.error());
  return ResultAnswer(core, request, core.tools.List(request.era, view, false, after.value()),
                      Keeping::kPublicHour);
}

Answer CallTool(ServerCore& core, Incoming& request) {
  // Empties the request's params, so the error text below takes the name from the call.
  CallToolRequest call = ToolCallOf(request);
  const Tool* tool = core.tools.Find(call.name);
  if (tool == nullptr) {
    return ErrorAnswer(request, jsonrpc::kInvalidParams,
                       "tool '" + call.name + "' not found: tool not found");
  }
  // The modern era must leave a cancelled call unanswered, so the loop has to
  // go on reading while any call runs; in the legacy era only long ones do.
  if (request.deferred != nullptr && (request.era == Era::kModern || tool->long_running)) {
    *request.deferred = Deferred(core, request, std::move(call));
    // No answer yet: the line comes from the deferred call's run.
    return std::nullopt;
  }
  const ToolResponse response = core.tools.Call(std::move(call));
  if (!response) return ErrorAnswer(request, jsonrpc::kInternalError, response.error());
  return ResultAnswer(core, request, ToolResultText(response.value()));
}

Answer Ignored(ServerCore&, Incoming&) {
  return std::nullopt;
}

}  // namespace mcp
