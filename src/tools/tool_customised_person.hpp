/*
 * Declares definition and handler pairs for the digital person tools: the stock list, then create,
 * delete, lookup and list for customised ones.
 */
#pragma once

#include "context/call_context.hpp"
#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace tools {

// The definition comes back by const reference, so a caller that wants to alter a tool has to work
// on a copy.
const mcp::Tool& ListCommonDigitalPersonTool();
mcp::ToolResponse ListCommonDigitalPersonFunc(const orvane::CallContext& ctx,
                                              const mcp::CallToolRequest& request);

const mcp::Tool& CreateCustomisedPersonTool();
// Handlers take context and request read-only and return their response by value.
mcp::ToolResponse CreateCustomisedPersonFunc(const orvane::CallContext& ctx,
                                             const mcp::CallToolRequest& request);

const mcp::Tool& DeleteCustomisedPersonTool();
mcp::ToolResponse DeleteCustomisedPersonFunc(const orvane::CallContext& ctx,
                                             const mcp::CallToolRequest& request);

const mcp::Tool& GetCustomisedPersonTool();
mcp::ToolResponse GetCustomisedPersonFunc(const orvane::CallContext& ctx,
                                          const mcp::CallToolRequest& request);

const mcp::Tool& ListCustomisedPersonTool();
mcp::ToolResponse ListCustomisedPersonFunc(const orvane::CallContext& ctx,
                                           const mcp::CallToolRequest& request);

}  // namespace tools
