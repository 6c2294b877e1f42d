#include "middleware/get_access_token.hpp"

namespace middleware {

mcp::ToolHandler GetAccessTokenStdioMiddleware(mcp::ToolHandler next) { return next; }

}  // namespace middleware
