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

void ToolTable::Add(Tool tool, ToolHandler handler, int group) {
  entries_.insert_or_assign(std::string(tool.name), Entry{tool, std::move(handler), group});
  listed_order_.clear();
  current_[0] = current_[1] = false;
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

void ToolTable::Build(bool modern) {
  if (listed_order_.empty()) {
    for (auto& [name, entry] : entries_) listed_order_.push_back(&entry);
    std::stable_sort(listed_order_.begin(), listed_order_.end(),
                     [](const Entry* a, const Entry* b) { return a->group < b->group; });
  }
  std::string& whole = listed_[modern].whole;
  whole = kListHead;
  for (Entry* listed : listed_order_) {
    Entry& entry = *listed;
    if (whole.size() > kListHead.size()) whole += ',';
    entry.listed_at[modern] = whole.size();
    whole += entry.tool.Listed(modern);
  }
  whole += modern ? kModernListTail : kLegacyListTail;
  current_[modern] = true;
}

std::string_view ToolTable::List(bool modern, bool whole, const std::string& after) {
  if (!current_[modern]) Build(modern);
  Listing& listing = listed_[modern];
  if (whole) return listing.whole;
  const Entry* first = ListedAfter(after);
  const std::string_view tail = modern ? kModernListTail : kLegacyListTail;
  listing.page = kListHead;
  listing.page +=
      first == nullptr ? tail : std::string_view(listing.whole).substr(first->listed_at[modern]);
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
    jsonrpc::AppendJsonString(out, item.text);
    out += '}';
  }
  out += ']';
  if (result.is_error) out += R"(,"isError":true)";
  out += '}';
  return out;
}

}  // namespace mcp
