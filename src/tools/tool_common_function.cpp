/*
 * Account tools: user info, balance, fonts and the access token. The first three run a
 * parameterless service method through CallEndpoint; the token handler builds the service itself
 * and turns the token result into a response.
 */
#include "tools/tool_common_function.hpp"

#include "server/config/config.hpp"
#include "service/open_api_service.hpp"
#include "tools/tool_handler.hpp"

namespace tools {

using mcp::Description;
using mcp::NewTool;
using mcp::Required;
using mcp::WithDescription;
using mcp::WithString;

const mcp::Tool& UserInfoTool() {
  static const mcp::Tool tool = NewTool("get_user_info", {WithDescription("获取用户信息")});
  return tool;
}

// The request is left unnamed and CallEndpoint gets no arguments, so whatever the client sent is
// dropped. The duration and font handlers work the same way.
mcp::ToolResponse UserInfoFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest&) {
  return CallEndpoint(ctx, &service::OrvaneOpenApiService::GetUserInfo);
}

const mcp::Tool& UserDurationTool() {
  static const mcp::Tool tool =
      NewTool("get_user_duration", {WithDescription("获取用户Orvane豆信息")});
  return tool;
}

mcp::ToolResponse UserDurationFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest&) {
  return CallEndpoint(ctx, &service::OrvaneOpenApiService::GetUserDuration);
}

// The name has a capital L; a client or table matching it exactly must spell it "font_List".
const mcp::Tool& FontListTool() {
  static const mcp::Tool tool = NewTool("font_List", {WithDescription("获取可用字体列表")});
  return tool;
}

mcp::ToolResponse FontListFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest&) {
  return CallEndpoint(ctx, &service::OrvaneOpenApiService::GetFontList);
}

const mcp::Tool& GetAccessTokenTool() {
  static const mcp::Tool tool = NewTool(
      "get_access_token", {
                              WithDescription("获取 access_token"),
                              WithString("app_id", {Required(), Description("app_id")}),
                              WithString("secret_key", {Required(), Description("secret_key")}),
                          });
  return tool;
}

mcp::ToolResponse GetAccessTokenFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest&) {
  auto api = service::NewOrvaneOpenApiService(ctx, config::GetOpenAPIHost());
  // GetAccessTokenStdio returns a TokenResult with separate body and error, hence ToolResultOf in
  // place of CallEndpoint.
  const service::TokenResult token = api.GetAccessTokenStdio();
  return ToolResultOf(token.body, token.error);
}

}  // namespace tools
