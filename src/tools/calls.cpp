#include <utility>

#include "config/config.hpp"
#include "service/client.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

// A copy of the call's arguments (an empty map when there were none) with the
// members of `adds` set over them.
mcp::Json ArgumentsWith(const mcp::CallToolRequest& request, const mcp::Json& adds) {
  mcp::Json arguments = request.arguments && request.arguments->is_object() ? *request.arguments
                                                                            : mcp::Json::object();
  for (const auto& [key, value] : adds.items()) arguments[key] = value;
  return arguments;
}

}  // namespace

mcp::ToolHandler Calls(const service::Endpoint& endpoint, mcp::Json adds) {
  return [endpoint, adds = std::move(adds)](const orvane::CallContext& ctx,
                                            const mcp::CallToolRequest& request) {
    const service::Client api = service::ClientFor(config::Current(), config::OpenApiHost());
    const std::string token = ctx.Value(orvane::keys::kAccessToken);
    base::Received result;
    if (adds.is_null()) {
      result = api.Call(endpoint, request.arguments ? &*request.arguments : nullptr, token);
    } else {
      const mcp::Json arguments = ArgumentsWith(request, adds);
      result = api.Call(endpoint, &arguments, token);
    }
    if (!result) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(result.error()));
    return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(std::move(result.body)));
  };
}

}  // namespace tools
