#include "middleware/get_access_token.hpp"

#include <utility>

#include "config/config.hpp"
#include "service/access_token.hpp"

namespace middleware {

mcp::ToolHandler AccessTokenMiddleware(mcp::ToolHandler next) {
  return [next = std::move(next)](const orvane::CallContext& ctx,
                                  const mcp::CallToolRequest& request) -> mcp::ToolResponse {
    const config::Settings& settings = config::Current();
    service::Token token = service::TokenCacheFor(settings, config::OpenApiHost()).Get();
    // A missing token is the tool's failure, not the protocol's: the client
    // gets an error result it can show, never a JSON-RPC error.
    if (!token) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(token.error()));
    // Copied anew on every call; the caller's context is never changed.
    namespace keys = orvane::keys;
    return next(ctx.WithValue(keys::kAccessToken, std::move(token.access_token))
                    .WithValue(keys::kAccessTokenReply, std::move(token.reply.body)),
                request);
  };
}

}  // namespace middleware
