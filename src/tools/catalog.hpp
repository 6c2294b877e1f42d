#pragma once

#include <string_view>

#include "mcp/tool.hpp"
#include "mcp/types.hpp"
#include "service/endpoint.hpp"
#include "tools/registry.hpp"

namespace tools {

// What every catalog's definition tables are written with.
using mcp::Number;
using mcp::Object;
using mcp::Param;
using mcp::String;
using mcp::Tool;
using mcp::ToolEffect;

// A definition with what only the modern tool list shows: its short title, in
// the language of the descriptions, and what a call does to the open API's data.
constexpr Tool WithLook(Tool tool, std::string_view title, ToolEffect effect) {
  tool.title = title;
  tool.effect = effect;
  return tool;
}

// A definition whose calls run off the reading loop (see mcp::CallControl):
// the server answers pings and takes cancellations while one is in hand.
constexpr Tool LongRunning(Tool tool) {
  tool.long_running = true;
  return tool;
}

// The paging parameters of the list tools; the open API names the page size
// "size" on the stock lists and "page_size" on the others.
inline constexpr Param kPageAndSize[] = {
    Number("page").Description("页码").Default("1"),
    Number("size").Description("每页数量").Default("10"),
};
inline constexpr Param kPageAndPageSize[] = {
    Number("page").Description("页码").Default("1"),
    Number("page_size").Description("每页数量").Default("10"),
};

// The handler of a tool that is one call of `endpoint`, with a service object
// built from the call context and the configured open API address. The
// members of `adds` are set at the top level of the arguments over whatever
// the client sent under those keys. The reply text comes back unchanged; any
// failure becomes an error result, never a protocol error.
mcp::ToolHandler Calls(const service::Endpoint& endpoint, mcp::Json adds = nullptr);

// One catalog per family: registry key, definition, handler.
Catalog AccountTools();
Catalog AudioTools();
Catalog CustomisedAudioManTools();
Catalog CustomisedPersonTools();
Catalog FileManageTools();
Catalog VideoTools();
// The tools that follow a job until it ends, one per family of JobFamilies().
Catalog WaitTools();

}  // namespace tools
