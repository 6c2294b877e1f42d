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

void ToolTable::Add(Tool tool, ToolHandler handler, int group) {
  entries_.insert_or_assign(std::string(tool.name), Entry{tool, std::move(handler), group});
  listed_order_.clear();
  for (bool& current : current_) current = false;
}

const ToolTable::Entry* ToolTable::ListedAfter(const std::string& after) const {
  auto named = entries_.find(after);
  auto it = listed_order_.begin();
  if (named != entries_.end()) {
    it = std::find(listed_order_.begin(), listed_order_.end(), &named->second);
    if (it != listed_order_.end()) ++it;
  } else {
    const int first_group = listed_order_.empty() ? 0 : listed_order_.front()->group;
    it = std::find_if(listed_order_.begin(), listed_order_.end(), [&](const Entry* entry) {
      return entry->group != first_group || entry->tool.name > after;
    });
  }
  return it == listed_order_.end() ? nullptr : *it;
}

void ToolTable::Build(Era era, const AppView* view) {
  if (listed_order_.empty()) {
    for (auto& [name, entry] : entries_) listed_order_.push_back(&entry);
    std::stable_sort(listed_order_.begin(), listed_order_.end(),
                     [](const Entry* a, const Entry* b) { return a->group < b->group; });
  }
  const int form = FormOf(era, view);
  std::string& whole = listed_[form].whole;
  whole = kListHead;
  const std::string meta = view != nullptr ? AppToolMeta(*view) : std::string();
  for (Entry* listed : listed_order_) {
    Entry& entry = *listed;
    if (whole.size() > kListHead.size()) whole += ',';
    entry.listed_at[form] = whole.size();
    whole += entry.tool.Listed(era);
    if (view != nullptr &&
        std::find(view->tools.begin(), view->tools.end(), entry.tool.name) != view->tools.end()) {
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
  const Entry* first = ListedAfter(after);
  listing.page = kListHead;
  listing.page +=
      first == nullptr ? kListTail : std::string_view(listing.whole).substr(first->listed_at[form]);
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
