#pragma once

#include "base/result.hpp"
#include "mcp/server.hpp"
#include "tools/registry.hpp"

namespace server {

// The protocol eras served: "both" (the default) or "legacy", which answers
// the modern probe as a server that knows only the 2024-11-05 handshake.
inline constexpr const char* kErasKey = "mcp.eras";
// Whether the modern era is served, as the settings say; the error names a
// value that is neither.
base::Result<bool> ModernEraWanted();

// The tools beside the standard ones: "off" (the default) or "on", which adds the tools
// that wait for a job to end (tools::ExtraRows); "false" and "true" too, as
// a bundle's toggle writes them.
inline constexpr const char* kExtrasKey = "tools.extras";
// Whether the extra tools are served, as the settings say; the error names a
// value that is neither.
base::Result<bool> ExtrasWanted();

// The MCP server with its identity, capabilities and tool-call middleware,
// holding every catalog row, the extra rows when `extras` is set, and every
// tool of `extra_tools` (tests' own) under the tool's own name; `view` is
// offered as its mode says (off by default).
mcp::Server NewServer(const tools::ToolEntries& extra_tools = {}, bool modern_era = true,
                      bool extras = false, mcp::AppView view = {});

// The whole life of the process: settings, server, banner, serving. Returns
// the exit status: 1 when the configuration cannot be read, else 0.
int ServeOnStdio(const tools::ToolEntries& extra_tools = {});

}  // namespace server
