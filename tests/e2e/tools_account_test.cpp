/*
 * Checks the account tools and the access token tool through a running server and a fake open API.
 * Table-driven cases go through the fixture's helpers, which set a reply, make one call and look
 * at the request and the answer. The last two tests make their calls directly, to check a failure
 * code and the reuse of a stored token.
 */
#include <string>
#include <vector>

#include "e2e/tool_endpoints.hpp"
#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {
namespace {

TEST_F(AccountToolsTest, EndpointsGetNoParametersWhateverTheClientSends) {
  // For a GET the helper compares the whole target, path and query together, so a "page=2" passed
  // on from the arguments would fail the case.
  const std::vector<SentCase> cases = {
      {kUserInfo, std::nullopt, ""},
      {kUserInfo, R"({"page":2,"name":"x"})", ""},
      {kUserDuration, R"({"id":"u1"})", ""},
      {kFontList, R"({"size":10})", ""},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

TEST_F(AccountToolsTest, ReplyDataMustFitTheRecord) {
  // Null fits a string or a number member, and unknown members such as "extra" are let through.
  // Types are strict otherwise: "3" and 1.5 are refused for whole numbers, and an array is refused
  // where an object is due.
  const std::vector<FitCase> cases = {
      {kUserInfo,
       R"({"name":"n","id":"1","custom_person_nums":3,"custom_person_limit":5,)"
       R"("video_create_seconds":60,"video_create_limit":600,"extra":{}})",
       true},
      {kUserInfo, R"({"name":null,"custom_person_nums":null})", true},
      {kUserInfo, R"({"custom_person_nums":"3"})", false},
      {kUserInfo, R"({"video_create_limit":1.5})", false},
      {kUserInfo, R"({"name":7})", false},
      {kUserInfo, R"([])", false},
      {kUserDuration, R"({"bean_day30":12,"resi_total_bean":-4})", true},
      {kUserDuration, R"({"resi_total_bean":true})", false},
      {kFontList, R"([])", true},
      {kFontList, R"([{"id":"f1","name":"Hei","preview":"p","ttf_path":"t","x":1},null])", true},
      {kFontList, R"({"id":"f1"})", false},
      {kFontList, R"([{"ttf_path":["t"]}])", false},
      {kFontList, std::nullopt, true},
  };
  for (const FitCase& c : cases) ExpectFit(c);
}

TEST_F(AccountToolsTest, FailureCodeAnswersTheMessageAsErrorResult) {
  const Exchange exchange = CallWithReply("get_user_info", std::nullopt, "GET", kUserInfo.path,
                                          R"({"code":40001,"msg":"账号不存在","data":null})");
  // A refusal by the API is still a JSON-RPC result, flagged isError and carrying the "msg" text,
  // not a protocol error.
  EXPECT_TRUE(exchange.answer.is_error);
  EXPECT_EQ(exchange.answer.text, "账号不存在");
  EXPECT_FALSE(exchange.answer.IsRpcError());
}

TEST_F(AccountToolsTest, AccessTokenToolReturnsTheConfiguredApplicationsTokenReply) {
  // Spacing and an extra member show that the stored reply comes back as sent.
  const std::string token_reply =
      R"({"code":0,"msg":"ok", "data":{"access_token":"tok-1","expire_in":)" +
      std::to_string(std::time(nullptr) + 7200) + R"(},"trace_id":"tr"})";
  // This must come before the first call, since that call is the one that fetches the token.
  api_.Reply("POST", "/open/v1/access_token", Ok(token_reply));

  // The credentials passed here differ from the configured ones, so the request body checked below
  // shows which pair was used.
  const ToolAnswer first =
      CallTool("get_access_token", R"({"app_id":"other-app","secret_key":"other-secret"})");
  const ToolAnswer second = CallTool("get_access_token", std::nullopt);

  EXPECT_FALSE(first.is_error) << first.text;
  EXPECT_EQ(first.text, token_reply);
  EXPECT_EQ(second.text, token_reply);
  const auto token_requests = api_.RequestsTo("/open/v1/access_token");
  // Two calls but one request: the token has 7200 seconds left, so the second call is answered
  // from the cache file.
  ASSERT_EQ(token_requests.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(token_requests[0].body),
            nlohmann::json({{"app_id", "app-e2e"}, {"secret_key", "secret-e2e"}}));
}

}  // namespace
}  // namespace e2e
