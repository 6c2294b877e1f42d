#include <optional>
#include <utility>

#include "config/config.hpp"
#include "mcp/call_control.hpp"
#include "service/client.hpp"
#include "tools/registry.hpp"

namespace tools {
namespace {

// The added members as one object, built once per tool rather than per call.
mcp::Json AddedMembers(std::span<const Added> adds) {
  mcp::Json object;
  for (const Added& added : adds) object[std::string(added.name)] = mcp::Json::parse(added.json);
  return object;
}

// The open API as the start-up settings describe it. They do not change while
// the process runs, so they are read once, at the first call of any tool.
const service::Client& OpenApi() {
  static const service::Client api = service::ClientFor(config::Current(), config::OpenApiHost());
  return api;
}

mcp::ToolHandler Calls(const service::Endpoint& endpoint, mcp::Json adds) {
  return [&endpoint, adds = std::move(adds)](const orvane::CallContext& ctx,
                                             const mcp::CallToolRequest& request) {
    const service::Client& shared = OpenApi();
    // A call the client may cancel gives up its exchange where it stands.
    std::optional<service::Client> cancellable;
    if (request.control != nullptr) {
      cancellable = shared;
      cancellable->http.cancelled = request.control->CancelledFlag();
    }
    const service::Client& api = cancellable ? *cancellable : shared;
    const std::string token = ctx.Value(orvane::keys::kAccessToken);
    // The added members are sent over the arguments where they stand: a copy
    // of the arguments would hold a huge text twice.
    base::Received result = api.Call(endpoint, service::Params::Of(request.arguments), token,
                                     adds.is_null() ? service::Params() : service::Params(adds));
    if (!result) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(result.error()));
    return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(std::move(result.body)));
  };
}

}  // namespace

mcp::ToolHandler HandlerOf(const ToolRow& row) {
  if (row.answer != nullptr) return row.answer;
  return Calls(*row.endpoint, AddedMembers(row.adds));
}

}  // namespace tools
