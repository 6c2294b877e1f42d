#include "middleware/get_access_token.hpp"

#include <utility>

#include "config/config.hpp"
#include "service/open_api_service.hpp"

namespace middleware {

mcp::ToolHandler GetAccessTokenStdioMiddleware(mcp::ToolHandler next) {
  return [next = std::move(next)](const orvane::CallContext& ctx,
                                  const mcp::CallToolRequest& request) -> mcp::ToolResponse {
    // Copied anew on every call; the caller's context is never changed.
    const config::Settings& settings = config::Current();
    orvane::CallContext with_app = ctx.WithValue("appId", settings.AppId)
                                       .WithValue("appSecret", settings.AppSecret)
                                       .WithValue("sourceDir", settings.SourceDir);
    service::OrvaneOpenApiService service =
        service::NewOrvaneOpenApiService(with_app, config::GetOpenAPIHost());
    service::TokenResult token = service.GetAccessTokenStdio();
    // A missing token is the tool's failure, not the protocol's: the client
    // gets an error result it can show, never a JSON-RPC error.
    if (token.error.has_value()) {
      return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(std::move(*token.error)));
    }
    return next(with_app.WithValue("access_token", token.data.AccessToken), request);
  };
}

}  // namespace middleware
