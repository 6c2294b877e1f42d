/*
 * Declares the voice tools as pairs: a getter for the definition a client is shown and the handler
 * that answers its calls.
 */
#pragma once

#include "context/call_context.hpp"
#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace tools {

// The getters return a reference to a static definition; copy the tool before changing anything in
// it.
const mcp::Tool& ListCommonAudioTool();
// Each handler below has this same signature, so one can stand in for another wherever a handler
// is expected.
mcp::ToolResponse ListCommonAudioFunc(const orvane::CallContext& ctx,
                                      const mcp::CallToolRequest& request);

const mcp::Tool& CreateCustomisedAudioManTool();
mcp::ToolResponse CreateCustomisedAudioManFunc(const orvane::CallContext& ctx,
                                               const mcp::CallToolRequest& request);

const mcp::Tool& DeleteCustomisedAudioManTool();
mcp::ToolResponse DeleteCustomisedAudioManFunc(const orvane::CallContext& ctx,
                                               const mcp::CallToolRequest& request);

const mcp::Tool& GetCustomisedAudioManTool();
mcp::ToolResponse GetCustomisedAudioManFunc(const orvane::CallContext& ctx,
                                            const mcp::CallToolRequest& request);

const mcp::Tool& ListCustomisedAudioManTool();
mcp::ToolResponse ListCustomisedAudioManFunc(const orvane::CallContext& ctx,
                                             const mcp::CallToolRequest& request);

}  // namespace tools
