#pragma once

#include <optional>
#include <string>

#include "context/call_context.hpp"
#include "mcp/types.hpp"
#include "service/open_api_service.hpp"

namespace tools {

using ParamsOperation = service::ApiResult (service::OrvaneOpenApiService::*)(service::Params);
using PlainOperation = service::ApiResult (service::OrvaneOpenApiService::*)();

// One call of one endpoint operation with a service object built from the call
// context and the configured open API address. The reply text comes back
// unchanged; any failure becomes an error result, never a protocol error.
mcp::ToolResponse CallEndpoint(const orvane::CallContext& ctx, ParamsOperation operation,
                               service::Params params);
mcp::ToolResponse CallEndpoint(const orvane::CallContext& ctx, PlainOperation operation);

// The call's argument map as it arrived; nullptr when the client sent none.
service::Params ArgumentsOf(const mcp::CallToolRequest& request);

// A copy of the call's arguments (an empty map when there were none) with
// `entries` set at the top level over whatever the client sent under those keys.
mcp::Json ArgumentsWith(const mcp::CallToolRequest& request, const mcp::Json& entries);

// The reply text on success, the error's text as an error result otherwise.
mcp::ToolResponse ToolResultOf(const std::string& reply, const std::optional<std::string>& error);

}  // namespace tools
