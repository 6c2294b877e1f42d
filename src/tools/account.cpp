#include <utility>

#include "config/config.hpp"
#include "service/access_token.hpp"
#include "service/endpoints.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Tool kUserInfo{"get_user_info", "获取用户信息"};
constexpr Tool kUserDuration{"get_user_duration", "获取用户Orvane豆信息"};
constexpr Tool kFontList{"font_List", "获取可用字体列表"};

constexpr Param kGetAccessTokenParams[] = {
    String("app_id").Required().Description("app_id"),
    String("secret_key").Required().Description("secret_key"),
};
constexpr Tool kGetAccessToken{"get_access_token", "获取 access_token", kGetAccessTokenParams};

// Answers with the token reply the token logic holds; the arguments play no
// part, the token always belongs to the application configured at start-up.
mcp::ToolResponse AnswerAccessToken(const orvane::CallContext&, const mcp::CallToolRequest&) {
  service::Token token = service::TokenCacheFor(config::Current(), config::OpenApiHost()).Get();
  if (!token) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(token.error()));
  return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(std::move(token.reply.body)));
}

}  // namespace

Catalog AccountTools() {
  return {
      {"access_token", {kGetAccessToken, AnswerAccessToken}},
      {"get_user_info", {kUserInfo, Calls(service::endpoints::kUserInfo)}},
      {"get_user_duration", {kUserDuration, Calls(service::endpoints::kUserDuration)}},
      {"font_list", {kFontList, Calls(service::endpoints::kFontList)}},
  };
}

}  // namespace tools
