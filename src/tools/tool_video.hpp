#pragma once

#include "context/call_context.hpp"
#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace tools {

// Always asks for the compliance watermark at the top level of the request;
// the entries of the same names inside "person" stay as the client sent them.
const mcp::Tool& CreateVideoTool();
mcp::ToolResponse CreateVideoFunc(const orvane::CallContext& ctx,
                                  const mcp::CallToolRequest& request);

const mcp::Tool& DeleteVideoTool();
mcp::ToolResponse DeleteVideoFunc(const orvane::CallContext& ctx,
                                  const mcp::CallToolRequest& request);

const mcp::Tool& VideoTool();
mcp::ToolResponse VideoFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest& request);

const mcp::Tool& VideoListTool();
mcp::ToolResponse VideoListFunc(const orvane::CallContext& ctx,
                                const mcp::CallToolRequest& request);

}  // namespace tools
