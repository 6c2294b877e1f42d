/*
 * Runs an endpoint operation for a tool handler: it builds a service object for the one call,
 * invokes the chosen member function on it and wraps the outcome as a tool result.
 */
#include "tools/tool_handler.hpp"

#include "server/config/config.hpp"

namespace tools {

mcp::ToolResponse CallEndpoint(const orvane::CallContext& ctx, ParamsOperation operation,
                               service::Params params) {
  auto api = service::NewOrvaneOpenApiService(ctx, config::GetOpenAPIHost());
  const service::ApiResult result = (api.*operation)(params);
  return ToolResultOf(result.body, result.error);
}

mcp::ToolResponse CallEndpoint(const orvane::CallContext& ctx, PlainOperation operation) {
  auto api = service::NewOrvaneOpenApiService(ctx, config::GetOpenAPIHost());
  const service::ApiResult result = (api.*operation)();
  return ToolResultOf(result.body, result.error);
}

service::Params ArgumentsOf(const mcp::CallToolRequest& request) {
  return request.arguments ? &*request.arguments : nullptr;
}

mcp::Json ArgumentsWith(const mcp::CallToolRequest& request, const mcp::Json& entries) {
  // Arguments that are present but not an object, such as an array, also give way to an empty
  // object.
  mcp::Json arguments = request.arguments && request.arguments->is_object() ? *request.arguments
                                                                            : mcp::Json::object();
  // The merge is shallow: {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}, and a nested object is
  // replaced whole.
  for (const auto& [key, value] : entries.items()) arguments[key] = value;
  return arguments;
}

mcp::ToolResponse ToolResultOf(const std::string& reply, const std::optional<std::string>& error) {
  if (error) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(*error));
  return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(reply));
}

}  // namespace tools
