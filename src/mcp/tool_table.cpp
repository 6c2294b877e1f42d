#include "mcp/tool_table.hpp"

#include <algorithm>
#include <utility>

#include "mcp/failure.hpp"

namespace mcp {
namespace {

constexpr std::string_view kListHead = R"({"tools":[)";
constexpr std::string_view kListTail = "]}";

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

void ToolTable::Build(Era era, const AppView* view) {
  const int form = FormOf(era, view);
  std::string& whole = listed_[form].whole;
  whole = kListHead;
  const std::string meta = view != nullptr ? AppToolMeta(*view) : std::string();
  for (auto& [name, entry] : entries_) {
    if (whole.size() > kListHead.size()) whole += ',';
    entry.listed_at[form] = whole.size();
    whole += entry.tool.Listed(era);
    if (view != nullptr &&
        std::find(view->tools.begin(), view->tools.end(), name) != view->tools.end()) {
      whole.back() = ',';  // the definition's closing brace, after the view's member
      whole += meta;
      whole += '}';
    }
  }
  whole += kListTail;
  current_[form] = true;
}

std::string_view ToolTable::List(Era era, const AppView* view, bool whole,
                                 const std::string& after) {
  const int form = FormOf(era, view);
  if (!current_[form]) Build(era, view);
  Listing& listing = listed_[form];
  if (whole) return listing.whole;
  auto first = entries_.upper_bound(after);
  listing.page = kListHead;
  listing.page += first == entries_.end()
                      ? kListTail
                      : std::string_view(listing.whole).substr(first->second.listed_at[form]);
  return listing.page;
}

ToolResponse ToolTable::Call(CallToolRequest request) {
  const Entry& entry = entries_.at(request.name);
  request.method = "tools/call";
  if (request.arguments) NumbersToDouble(*request.arguments);
  // Without a recovery entry in the chain an escaping exception still ends as
  // an error answer, not as a dead server. The chain is wrapped inside the
  // guard, so a middleware that throws while wrapping is caught there too.
  try {
    return chain_(entry.handler)(orvane::CallContext{}, request);
  } catch (...) {
    return FailedCall("unhandled exception in", request.name);
  }
}

}  // namespace mcp
