#pragma once

#include <string>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp {

// Runs a tool call; an exception escaping it becomes the error
// "<prefix> <tool> tool handler: <what>", and "unknown exception" stands in
// for a thrown value that is no std::exception. The one place where a
// thrown tool failure turns into an answer.
ToolResponse GuardedCall(std::string_view prefix, const ToolHandler& handler,
                         const orvane::CallContext& ctx, const CallToolRequest& request);

// The error "<prefix> <tool> tool handler: <what>" for the exception being
// handled; only inside a catch block.
ToolResponse FailedCall(std::string_view prefix, std::string_view tool);

// The description of the exception being handled; only inside a catch block.
std::string CurrentFailure();

}  // namespace mcp
