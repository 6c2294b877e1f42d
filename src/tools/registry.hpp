#pragma once

#include <vector>

#include "mcp/tool.hpp"
#include "mcp/types.hpp"
#include "tools/row.hpp"

namespace tools {

// A tool ready to serve: what the client sees and what runs on "tools/call".
struct ToolEntry {
  mcp::Tool tool;
  mcp::ToolHandler handler;
};
using ToolEntries = std::vector<ToolEntry>;

// Every row of every family, in family order.
std::vector<const ToolRow*> AllRows();

// The handler a row's call runs: its own answer, or one call of its endpoint
// with a service object built from the call context and the configured open
// API address. The reply text comes back unchanged; any failure becomes an
// error result, never a protocol error.
mcp::ToolHandler HandlerOf(const ToolRow& row);

// Every row made ready to serve.
ToolEntries AllTools();

// The rows beside those that the user turns on (tools.extras): each waits
// for a job of one family to end.
std::vector<const ToolRow*> ExtraRows();

}  // namespace tools
