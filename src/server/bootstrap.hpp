#pragma once

#include "mcp/server.hpp"
#include "tools/registry.hpp"

namespace server {

// The MCP server with its identity, capabilities and tool-call middleware,
// holding every registry entry and every extra tool under the tool's own name.
mcp::Server NewServer(const tools::Catalog& extra_tools = {});

// The whole life of the process: settings, server, banner, serving. Returns
// the exit status: 1 when the configuration cannot be read, else 0.
int ServeOnStdio(const tools::Catalog& extra_tools = {});

}  // namespace server
