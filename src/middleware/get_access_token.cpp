#include "middleware/get_access_token.hpp"

#include <utility>

#include "config/config.hpp"
#include "service/access_token.hpp"

namespace middleware {
namespace {

mcp::ToolResponse CallWithToken(const mcp::ToolHandler& next, const orvane::CallContext& ctx,
                                const mcp::CallToolRequest& request) {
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
}

}  // namespace

mcp::ToolHandler AccessTokenMiddleware(mcp::ToolHandler next) {
  return [next = std::move(next)](const orvane::CallContext& ctx,
                                  const mcp::CallToolRequest& request) {
    return CallWithToken(next, ctx, request);
  };
}

mcp::ToolMiddleware AccessTokenMiddlewareBesides(std::string_view own_road) {
  return [own_road](mcp::ToolHandler next) -> mcp::ToolHandler {
    return [own_road, next = std::move(next)](const orvane::CallContext& ctx,
                                              const mcp::CallToolRequest& request) {
      if (request.name == own_road) return next(ctx, request);
      return CallWithToken(next, ctx, request);
    };
  };
}

}  // namespace middleware
