#include "mcp/tool_table.hpp"

#include <algorithm>
#include <utility>

#include "mcp/failure.hpp"
#include "mcp/json_text.hpp"

namespace mcp {
namespace {

constexpr std::string_view kListHead = R"({"tools":[)";
// The list never changes while the process runs, so a client may keep it for
// an hour and share it: it holds nothing of the user's.
constexpr std::string_view kModernListTail = R"(],"ttlMs":3600000,"cacheScope":"public"})";
constexpr std::string_view kLegacyListTail = "]}";

void NumbersToDouble(Json& value) {
  if (value.is_number_integer()) {
    value = value.get<double>();
  } else if (value.is_structured()) {
    for (Json& element : value) NumbersToDouble(element);
  }
}

// The middleware list as one wrapper, applied last entry first so the first
// registered sees the call before all others.
ToolMiddleware Compose(std::vector<ToolMiddleware> middleware) {
  return [middleware = std::move(middleware)](ToolHandler handler) {
    for (auto it = middleware.rbegin(); it != middleware.rend(); ++it) {
      handler = (*it)(std::move(handler));
    }
    return handler;
  };
}

}  // namespace

ToolTable::ToolTable(std::vector<ToolMiddleware> middleware)
    : chain_(Compose(std::move(middleware))) {}

void ToolTable::Add(Tool tool, ToolHandler handler) {
  entries_.insert_or_assign(std::string(tool.name), Entry{tool, std::move(handler)});
  for (bool& current : current_) current = false;
}

void ToolTable::Build(bool modern, const AppView* view) {
  const int form = FormOf(modern, view);
  std::string& whole = listed_[form].whole;
  whole = kListHead;
  const std::string meta = view ? AppToolMeta(*view) : std::string();
  for (auto& [name, entry] : entries_) {
    if (whole.size() > kListHead.size()) whole += ',';
    entry.listed_at[form] = whole.size();
    whole += entry.tool.Listed(modern);
    if (view && std::find(view->tools.begin(), view->tools.end(), name) != view->tools.end()) {
      whole.back() = ',';  // the definition's closing brace, after the view's member
      whole += meta;
      whole += '}';
    }
  }
  whole += modern ? kModernListTail : kLegacyListTail;
  current_[form] = true;
}

std::string_view ToolTable::List(bool modern, const AppView* view, bool whole,
                                 const std::string& after) {
  const int form = FormOf(modern, view);
  if (!current_[form]) Build(modern, view);
  Listing& listing = listed_[form];
  if (whole) return listing.whole;
  auto first = entries_.upper_bound(after);
  const std::string_view tail = modern ? kModernListTail : kLegacyListTail;
  listing.page = kListHead;
  listing.page += first == entries_.end()
                      ? tail
                      : std::string_view(listing.whole).substr(first->second.listed_at[form]);
  return listing.page;
}

ToolResponse ToolTable::Call(CallToolRequest request) {
  const Entry& entry = entries_.at(request.name);
  request.method = "tools/call";
  if (request.arguments) NumbersToDouble(*request.arguments);
  // Without a recovery entry in the chain an escaping exception still ends as
  // an error answer, not as a dead server.
  // The chain is wrapped inside the guard, so a middleware that throws while
  // wrapping is caught there too.
  auto run = [this, &entry](const orvane::CallContext& ctx, const CallToolRequest& call) {
    return chain_(entry.handler)(ctx, call);
  };
  return GuardedCall("unhandled exception in", run, orvane::CallContext{}, request);
}

std::string ToolResultText(const CallToolResult& result) {
  std::string out = R"({"content":[)";
  for (const TextContent& item : result.content) {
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

}  // namespace mcp
