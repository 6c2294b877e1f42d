#pragma once

// What every family's catalog is written with.

#include "mcp/tool.hpp"
#include "service/endpoints.hpp"
#include "tools/row.hpp"

namespace tools {

using mcp::Number;
using mcp::Object;
using mcp::Param;
using mcp::String;
using mcp::ToolEffect;
// A catalog's rows name effects and endpoints bare, so that each tool fits one line.
using enum mcp::ToolEffect;
using namespace service::endpoints;

// A definition whose calls run off the reading loop (see mcp::CallControl):
// the server answers pings and takes cancellations while one is in hand.
constexpr mcp::Tool LongRunning(mcp::Tool tool) {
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

}  // namespace tools
