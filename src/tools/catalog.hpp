#pragma once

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

// The handler of a tool that is one call of `endpoint`, with a service object
// built from the call context and the configured open API address. The
// members of `adds` are set at the top level of the arguments over whatever
// the client sent under those keys. The reply text comes back unchanged; any
// failure becomes an error result, never a protocol error.
mcp::ToolHandler Calls(const service::Endpoint& endpoint, mcp::Json adds = nullptr);

// One catalog per family: registry key, definition, handler.
ToolMapType AccountTools();
ToolMapType AudioTools();
ToolMapType CustomisedAudioManTools();
ToolMapType CustomisedPersonTools();
ToolMapType FileManageTools();
ToolMapType VideoTools();

}  // namespace tools
