#include "server/config/config.hpp"
#include "service/endpoints.hpp"
#include "service/open_api_service.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

const mcp::Tool& UserInfoTool() {
  static const mcp::Tool tool = NewTool("get_user_info", {WithDescription("获取用户信息")});
  return tool;
}

const mcp::Tool& UserDurationTool() {
  static const mcp::Tool tool =
      NewTool("get_user_duration", {WithDescription("获取用户Orvane豆信息")});
  return tool;
}

const mcp::Tool& FontListTool() {
  static const mcp::Tool tool = NewTool("font_List", {WithDescription("获取可用字体列表")});
  return tool;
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

// Answers with the token reply the token logic holds; the arguments play no
// part, the token always belongs to the application configured at start-up.
mcp::ToolResponse GetAccessTokenFunc(const orvane::CallContext& ctx, const mcp::CallToolRequest&) {
  auto api = service::NewOrvaneOpenApiService(ctx, config::GetOpenAPIHost());
  const service::TokenResult token = api.GetAccessTokenStdio();
  if (token.error) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(*token.error));
  return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(token.body));
}

}  // namespace

ToolMapType AccountTools() {
  return {
      {"access_token", {GetAccessTokenTool(), GetAccessTokenFunc}},
      {"get_user_info", {UserInfoTool(), Calls(service::endpoints::kUserInfo)}},
      {"get_user_duration", {UserDurationTool(), Calls(service::endpoints::kUserDuration)}},
      {"font_list", {FontListTool(), Calls(service::endpoints::kFontList)}},
  };
}

}  // namespace tools
