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

// One tool a line: {name, description, parameters, title, effect}, endpoint, added members.
// clang-format off
constexpr ToolRow kRows[] = {
    {.tool = {"get_access_token", "获取 access_token", kGetAccessTokenParams, "访问令牌", kReadsOnly}, .answer = AnswerAccessToken},
    {{"get_user_info", "获取用户信息", {}, "用户信息", kReadsOnly}, &kUserInfo},
    {{"get_user_duration", "获取用户Orvane豆信息", {}, "Orvane豆余额", kReadsOnly}, &kUserDuration},
    {{"font_List", "获取可用字体列表", {}, "字体列表", kReadsOnly}, &kFontList},
};
// clang-format on

}  // namespace

std::span<const ToolRow> AccountTools() {
  return kRows;
}

}  // namespace tools
