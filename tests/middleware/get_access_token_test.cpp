/*
 * Runs AccessTokenMiddleware against a fake token server and checks what the wrapped handler
 * receives. The fixture puts the settings into the environment, points SOURCE_DIR at a temporary
 * directory and loads them with config::Load; a test then scripts the token reply and calls the
 * wrapped handler directly. The cases cover a token that is fetched once and reused, failures that
 * must keep the handler from running, and an HTTPS server whose certificate needs the configured
 * CA file.
 */
#include "middleware/get_access_token.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "config/config.hpp"
#include "support/fake_open_api.hpp"
#include "support/portable.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::Answer;
using testsupport::FakeOpenApi;
using testsupport::FakeReply;

constexpr const char* kTokenPath = "/open/v1/access_token";

// The start-up settings come from the environment, as in the real process.
class MiddlewareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    Configure(dir_.string());
  }

  // The variables have to be set before config::Load, which takes them from the environment. A
  // failed ASSERT_TRUE leaves only this function, but gtest skips the test body when that happens
  // during SetUp.
  void Configure(const std::string& source_dir) {
    testsupport::UnsetEnv("ORVANE_CONFIG");
    testsupport::SetEnv("APP_ID", "app-9");
    testsupport::SetEnv("APP_SECRET", "secret-9");
    testsupport::SetEnv("SOURCE_DIR", source_dir);
    testsupport::SetEnv("TOKEN_CACHE_KEY", "0123456789abcdef01234567");
    testsupport::SetEnv("OPENAPI_HOST", api_.BaseUrl());
    // TrustsTheConfiguredCaBundle sets this variable and the environment lasts as long as the
    // process, so a test that runs later has to clear it.
    testsupport::UnsetEnv("OPENAPI_CA_FILE");
    ASSERT_TRUE(config::Load());
  }

  void ReplyToken(const std::string& body) { api_.Reply("POST", kTokenPath, Answer(body)); }

  FakeOpenApi api_;
  testsupport::TempDir temp_;
  fs::path dir_;
};

// expire_in is a point in time, not a duration: at second 1000 it would be 8200, two hours ahead.
// The token is therefore still fresh when a test calls a second time.
std::string GoodToken(const std::string& token) {
  return R"({"code":0,"msg":"ok","data":{"access_token":")" + token + R"(","expire_in":)" +
         std::to_string(std::time(nullptr) + 7200) + "}}";
}

TEST_F(MiddlewareTest, PassesTheValuesAndTheTokenToTheHandler) {
  // Kept in a variable because it contains the current time; a second GoodToken call could yield
  // another second and break the exact comparison below.
  const std::string token_reply = GoodToken("tok-mw");
  ReplyToken(token_reply);
  orvane::CallContext seen;
  mcp::CallToolRequest seen_request;
  int calls = 0;
  auto handler = middleware::AccessTokenMiddleware(
      [&](const orvane::CallContext& ctx, const mcp::CallToolRequest& request) {
        ++calls;
        // Copies the context and the request, so they can be examined after the call has returned.
        seen = ctx;
        seen_request = request;
        return mcp::ToolResponse::Fail("from the handler");
      });

  const orvane::CallContext outer = orvane::CallContext().WithValue("caller", "kept");
  mcp::CallToolRequest request;
  request.name = "get_user_info";
  request.arguments = nlohmann::json{{"a", 1.0}};
  mcp::ToolResponse response = handler(outer, request);

  ASSERT_EQ(calls, 1);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), "from the handler")
      << "the handler's answer passes through unchanged";
  EXPECT_EQ(seen.Value("access_token"), "tok-mw");
  EXPECT_EQ(seen.Value("accessTokenReply"), token_reply) << "the token tool's answer";
  EXPECT_EQ(seen.Value("caller"), "kept");
  EXPECT_EQ(outer.Value("access_token"), "") << "the caller's context is never changed";
  EXPECT_EQ(seen_request.name, "get_user_info");
  EXPECT_EQ(seen_request.arguments, request.arguments);

  // With the token cached, the next call makes no request of its own.
  handler(outer, request);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(api_.RequestsTo(kTokenPath).size(), 1u);
}

TEST_F(MiddlewareTest, NoTokenGivesAnErrorResultAndSkipsTheHandler) {
  struct Case {
    const char* name;
    std::string reply;
    // When false, SOURCE_DIR names a directory that was never created, so saving the token fails
    // although the request succeeded.
    bool writable;
    std::string want_prefix;
  };
  const Case cases[] = {
      {"token request refused", R"({"code":40001,"msg":"app secret wrong"})", true,
       "app secret wrong"},
      {"cache cannot be written", GoodToken("tok-mw"), false,
       "保存 token 文件失败，请检查是否填写了 SOURCE_DIR 字段："},
  };
  for (const auto& c : cases) {
    ReplyToken(c.reply);
    Configure(c.writable ? dir_.string() : (dir_ / "missing").string());
    bool called = false;
    auto handler = middleware::AccessTokenMiddleware(
        [&](const orvane::CallContext&, const mcp::CallToolRequest&) {
          called = true;
          return mcp::ToolResponse::Ok(mcp::CallToolResult::Text("handler ran"));
        });
    mcp::ToolResponse response = handler(orvane::CallContext(), mcp::CallToolRequest{});
    EXPECT_FALSE(called) << c.name;
    // The failure has to arrive as a tool result with is_error set, unlike the Fail of the test
    // above, which makes the response false.
    ASSERT_TRUE(response) << c.name << ": must not become a JSON-RPC error";
    EXPECT_TRUE(response.value().is_error) << c.name;
    ASSERT_EQ(response.value().content.size(), 1u) << c.name;
    const std::string& text = response.value().content[0].text;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the prefix. The refused request must match in full, while the write failure may add details
    // after the colon.
    EXPECT_EQ(text.rfind(c.want_prefix, 0), 0u) << c.name << ": " << text;
    if (c.writable) {
      EXPECT_EQ(text, c.want_prefix) << c.name;
    }
  }
}

// The configured CA bundle reaches the exchange: without it the throw-away
// certificate of the fake would be refused.
TEST_F(MiddlewareTest, TrustsTheConfiguredCaBundle) {
  FakeOpenApi https(FakeOpenApi::Scheme::kHttps);
  https.Reply("POST", kTokenPath, Answer(GoodToken("tok-tls")));
  // SetUp has already loaded the settings for the plain fake, so both variables are replaced and
  // loaded again before the middleware is used.
  testsupport::SetEnv("OPENAPI_HOST", https.BaseUrl());
  testsupport::SetEnv("OPENAPI_CA_FILE", https.CaFile());
  ASSERT_TRUE(config::Load());
  std::string token;
  auto handler = middleware::AccessTokenMiddleware(
      [&](const orvane::CallContext& ctx, const mcp::CallToolRequest&) {
        token = ctx.Value("access_token");
        return mcp::ToolResponse::Ok(mcp::CallToolResult::Text("ok"));
      });
  mcp::ToolResponse response = handler(orvane::CallContext(), mcp::CallToolRequest{});
  ASSERT_TRUE(response);
  EXPECT_FALSE(response.value().is_error) << response.value().content[0].text;
  EXPECT_EQ(token, "tok-tls");
  EXPECT_EQ(https.RequestsTo(kTokenPath).size(), 1u);
}

}  // namespace
