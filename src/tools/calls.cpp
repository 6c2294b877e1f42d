#include <utility>

#include "config/config.hpp"
#include "mcp/call_control.hpp"
#include "service/client.hpp"
#include "tools/catalog.hpp"

namespace tools {

mcp::ToolHandler Calls(const service::Endpoint& endpoint, mcp::Json adds) {
  return [endpoint, adds = std::move(adds)](const orvane::CallContext& ctx,
                                            const mcp::CallToolRequest& request) {
    service::Client api = service::ClientFor(config::Current(), config::OpenApiHost());
    // A call the client cancelled gives up its exchange where it stands.
    if (request.control != nullptr) api.http.cancelled = request.control->CancelledFlag();
    const std::string token = ctx.Value(orvane::keys::kAccessToken);
    // The added members are sent over the arguments where they stand: a copy
    // of the arguments would hold a huge text twice.
    base::Received result = api.Call(endpoint, request.arguments ? &*request.arguments : nullptr,
                                     token, adds.is_null() ? nullptr : &adds);
    if (!result) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(result.error()));
    return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(std::move(result.body)));
  };
}

}  // namespace tools
