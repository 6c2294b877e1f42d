#pragma once

#include "context/call_context.hpp"
#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace tools {

// Always sends "aigc_watermark" true, whatever the client gave for it.
const mcp::Tool& CreateAudioTaskTool();
mcp::ToolResponse CreateAudioTaskFunc(const orvane::CallContext& ctx,
                                      const mcp::CallToolRequest& request);

const mcp::Tool& GetAudioTaskStateTool();
mcp::ToolResponse GetAudioTaskStateFunc(const orvane::CallContext& ctx,
                                        const mcp::CallToolRequest& request);

}  // namespace tools
