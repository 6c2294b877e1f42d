#include <utility>

#include "config/config.hpp"
#include "service/access_token.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Param kGetAccessTokenParams[] = {
    String("app_id").Required().Description("app_id"),
    String("secret_key").Required().Description("secret_key"),
};

// Answers with the token reply the token logic holds; the arguments play no
// part, the token always belongs to the application configured at start-up.
// The middleware has put it into the context already; a table without the
// middleware gets it here.
mcp::ToolResponse AnswerAccessToken(const orvane::CallContext& ctx, const mcp::CallToolRequest&) {
  if (std::string reply = ctx.Value(orvane::keys::kAccessTokenReply); !reply.empty()) {
    return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(std::move(reply)));
  }
  service::Token token = service::TokenCacheFor(config::Current(), config::OpenApiHost()).Get();
  if (!token) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(token.error()));
  return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(std::move(token.reply.body)));
}

constexpr ToolRow kRows[] = {
    {.tool = {.name = "get_access_token",
              .description = "获取 access_token",
              .params = kGetAccessTokenParams,
              .title = "访问令牌",
              .effect = ToolEffect::kReadsOnly},
     .answer = AnswerAccessToken},
    {.tool = {.name = "get_user_info",
              .description = "获取用户信息",
              .title = "用户信息",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kUserInfo},
    {.tool = {.name = "get_user_duration",
              .description = "获取用户Orvane豆信息",
              .title = "Orvane豆余额",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kUserDuration},
    {.tool = {.name = "font_List",
              .description = "获取可用字体列表",
              .title = "字体列表",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kFontList},
};

}  // namespace

std::span<const ToolRow> AccountTools() {
  return kRows;
}

}  // namespace tools
