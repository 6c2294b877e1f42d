/*
 * Declares the file tools as pairs: a function returning a shared tool description, and a handler
 * that takes the call context and the request and answers with a tool response.
 */
#pragma once

#include "context/call_context.hpp"
#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace tools {

const mcp::Tool& CreateUploadUrlTool();
mcp::ToolResponse CreateUploadUrlFunc(const orvane::CallContext& ctx,
                                      const mcp::CallToolRequest& request);

const mcp::Tool& FileListTool();
mcp::ToolResponse FileListFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest& request);

const mcp::Tool& DeleteFileTool();
mcp::ToolResponse DeleteFileFunc(const orvane::CallContext& ctx,
                                 const mcp::CallToolRequest& request);

}  // namespace tools
