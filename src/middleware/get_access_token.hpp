#pragma once

#include "mcp/types.hpp"

namespace middleware {

// Puts the application's values and a valid access token into the call
// context before the tool's handler runs; answers an error result when no
// token can be had.
mcp::ToolHandler AccessTokenMiddleware(mcp::ToolHandler next);

}  // namespace middleware
