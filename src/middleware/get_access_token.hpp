#pragma once

#include <string_view>

#include "mcp/types.hpp"

namespace middleware {

// Puts the application's values and a valid access token into the call
// context before the tool's handler runs; answers an error result when no
// token can be had.
mcp::ToolHandler AccessTokenMiddleware(mcp::ToolHandler next);

// The same for every tool but `own_road`, which asks for its token itself
// (wrapping its inner calls in AccessTokenMiddleware) once its own checks
// have passed. `own_road` must outlive the middleware (a constant does).
mcp::ToolMiddleware AccessTokenMiddlewareBesides(std::string_view own_road);

}  // namespace middleware
