#pragma once

#include <map>
#include <string>

#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace tools {

// One registry entry: what the client sees and what runs on "tools/call".
struct MapReflection {
  mcp::Tool Tool;
  mcp::ToolHandler Func;
};

using ToolMapType = std::map<std::string, MapReflection>;

// Every tool of the catalog under its registry key (not always its tool name).
// Built on first use and never changed afterwards.
const ToolMapType& ToolMap();

}  // namespace tools
