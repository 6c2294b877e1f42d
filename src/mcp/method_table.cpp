#include <algorithm>
#include <array>

#include "mcp/answer_line.hpp"
#include "mcp/json_rpc.hpp"
#include "mcp/request_shape.hpp"
#include "mcp/server_core.hpp"

namespace mcp {
namespace {

using Handler = Answer (*)(ServerCore&, Incoming&);

// One method: the params it reads, the capability it needs, and its answer
// in each era. A null handler means the method does not exist in that era.
// A notification's row is run for messages without an id, a request's for
// the others; neither is found by the other kind.
struct MethodRow {
  std::string_view name;
  std::vector<ParamField> params;
  std::string_view capability;  // "<capability> not supported" unless the server has it
  Handler legacy = nullptr;
  Handler modern = nullptr;
  bool decoded = true;  // params are checked before anything else
  bool notification = false;
};

const MethodRow* FindRow(std::string_view name) {
  using K = ParamKind;
  static const std::array<MethodRow, 14> rows = {{
      {"initialize",
       {{"protocolVersion", K::kString, {}},
        {"capabilities", K::kObject, {}},
        {"clientInfo", K::kObject, {{"name", K::kString, {}}, {"version", K::kString, {}}}}},
       {},
       &Initialize},
      {"ping", {}, {}, &Ping},
      {"tools/list", {{"cursor", K::kString, {}}}, "tools", &ListTools, &ListTools},
      {"tools/call",
       {{"name", K::kString, {}}, {"arguments", K::kObject, {}}},
       "tools",
       &CallTool,
       &CallTool},
      {"resources/list",
       {{"cursor", K::kString, {}}},
       "resources",
       &ListResources,
       &ModernListResources},
      {"resources/templates/list",
       {{"cursor", K::kString, {}}},
       "resources",
       &ListResourceTemplates},
      {"resources/read",
       {{"uri", K::kString, {}}, {"arguments", K::kObject, {}}},
       "resources",
       &ReadResource,
       &ModernReadResource},
      {"logging/setLevel", {{"level", K::kString, {}}}, "logging", &SetLevel},
      {"prompts/list", {}, {}, &NoPrompts, nullptr, false},
      {"prompts/get", {}, {}, &NoPrompts, nullptr, false},
      {"server/discover", {}, {}, nullptr, &Discover},
      {"subscriptions/listen", {{"notifications", K::kObject, {}}}, {}, nullptr, &Listen},
      {"notifications/initialized", {}, {}, &Ignored, &Ignored, true, true},
      // Ends a subscription; any other request named there has been answered
      // already, as one line is served at a time.
      {"notifications/cancelled", {}, {}, &Cancelled, &Cancelled, true, true},
  }};
  auto found = std::find_if(rows.begin(), rows.end(),
                            [name](const MethodRow& row) { return row.name == name; });
  return found == rows.end() ? nullptr : &*found;
}

// The revision allows only texts and whole numbers as request ids.
bool IsModernId(std::string_view id_text) {
  if (id_text.starts_with('"')) return true;
  if (id_text.starts_with('-')) id_text.remove_prefix(1);
  return !id_text.empty() &&
         std::all_of(id_text.begin(), id_text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Has(const ServerCore& core, std::string_view capability) {
  if (capability.empty()) return true;
  if (capability == "tools") return !core.tools.empty();
  if (capability == "resources") return core.settings.has_resources;
  return capability == "logging" && core.settings.logging;
}

// Every notification's params must be readable; other than that a
// notification without a row of its own is dropped like one with a row that
// ignores it.
Answer Notify(ServerCore& core, Incoming& notice) {
  if (!CheckParams(notice.params.Rest(), {})) {
    return jsonrpc::ErrorLine(jsonrpc::kNullId, jsonrpc::kParseError,
                              "Failed to parse notification");
  }
  const MethodRow* row = FindRow(notice.method);
  if (row == nullptr || !row->notification) return std::nullopt;
  return row->legacy(core, notice);
}

}  // namespace

Answer Dispatch(ServerCore& core, Incoming& request) {
  if (request.notification) return Notify(core, request);
  if (request.era == Era::kModern) {
    if (!IsModernId(request.id_text)) {
      return ErrorAnswer(request, jsonrpc::kInvalidRequest,
                         "invalid request: the id must be a string or an integer");
    }
    if (base::Status usable = CheckModernMeta(request); !usable) return usable.error();
  }
  const MethodRow* row = FindRow(request.method);
  const Handler handler = row == nullptr || row->notification ? nullptr
                          : request.era == Era::kModern       ? row->modern
                                                              : row->legacy;
  if (handler == nullptr) {
    std::string message = "Method ";
    message += request.method;
    message += " not found";
    return ErrorAnswer(request, jsonrpc::kMethodNotFound, message);
  }
  // The members taken apart from the rest fit every row, see RequestParams.
  if (row->decoded && request.params.rest) {
    if (base::Status fits = CheckParams(*request.params.rest, row->params); !fits) {
      // The modern era names a misfit param by its own code.
      const int code =
          request.era == Era::kModern ? jsonrpc::kInvalidParams : jsonrpc::kInvalidRequest;
      std::string message = "unparsable ";
      message += request.method;
      message += " request: ";
      message += fits.error();
      return ErrorAnswer(request, code, message);
    }
  }
  if (!Has(core, row->capability)) {
    return ErrorAnswer(request, jsonrpc::kMethodNotFound,
                       std::string(row->capability) + " not supported");
  }
  return handler(core, request);
}

}  // namespace mcp
