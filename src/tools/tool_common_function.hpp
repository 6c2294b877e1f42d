#pragma once

#include "context/call_context.hpp"
#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace tools {

const mcp::Tool& UserInfoTool();
mcp::ToolResponse UserInfoFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest& request);

const mcp::Tool& UserDurationTool();
mcp::ToolResponse UserDurationFunc(const orvane::CallContext& ctx,
                                   const mcp::CallToolRequest& request);

const mcp::Tool& FontListTool();
mcp::ToolResponse FontListFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest& request);

// Answers with the token reply the token logic holds; the arguments play no
// part, the token always belongs to the application configured at start-up.
const mcp::Tool& GetAccessTokenTool();
mcp::ToolResponse GetAccessTokenFunc(const orvane::CallContext& ctx,
                                     const mcp::CallToolRequest& request);

}  // namespace tools
