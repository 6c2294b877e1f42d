#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/apps.hpp"
#include "mcp/era.hpp"
#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace mcp {

// The tools a server offers: their list as "tools/list" writes it, page by
// page, and the chain every call runs through.
class ToolTable {
 public:
  // `middleware` wraps every call, its first entry outermost.
  explicit ToolTable(std::vector<ToolMiddleware> middleware = {});

  // Registers under tool.name; a later tool of the same name replaces it.
  // The list shows a higher `group` after every tool of a lower one, each
  // group in name order.
  void Add(Tool tool, ToolHandler handler, int group = 0);
  [[nodiscard]] bool empty() const { return entries_.empty(); }

  // The result {"tools":[…]} of the tools listed after the one named `after`,
  // or, for a name that is no tool's, after where it would sort among the
  // first group (all of them when `whole`), in the era's form; with a view,
  // the tools it shows name it. Valid until the next call.
  std::string_view List(Era era, const AppView* view, bool whole, const std::string& after = {});

  // Runs the tool `request.name` through the chain; false when there is none.
  // Argument numbers reach handlers as doubles whatever their written form,
  // so 480 and 480.0 behave the same downstream.
  bool Has(const std::string& name) const { return entries_.count(name) != 0; }
  // The definition registered under `name`; null when there is none.
  const Tool* Find(const std::string& name) const {
    auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : &found->second.tool;
  }
  ToolResponse Call(CallToolRequest request);

 private:
  struct Entry {
    Tool tool;
    ToolHandler handler;
    int group = 0;
    size_t listed_at[4] = {0, 0, 0, 0};  // where the definition starts in each form
  };
  // Every definition in name order, per form, so the page after any cursor is
  // the head and a tail. Built on the first list after a change.
  struct Listing {
    std::string whole;
    std::string page;  // the last page after a cursor
  };
  // A form: the era, and whether the view is named.
  static int FormOf(Era era, const AppView* view) {
    return (era == Era::kModern ? 1 : 0) + (view != nullptr ? 2 : 0);
  }
  void Build(Era era, const AppView* view);
  // The first entry listed after `after`; null when none is.
  const Entry* ListedAfter(const std::string& after) const;

  std::map<std::string, Entry> entries_;  // byte order of names
  std::vector<Entry*> listed_order_;      // by group, then name; made by Build
  ToolMiddleware chain_;
  Listing listed_[4];
  bool current_[4] = {false, false, false, false};
};

}  // namespace mcp
