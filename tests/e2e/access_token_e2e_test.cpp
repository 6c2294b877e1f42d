#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "e2e/token_servers_fixture.hpp"
#include "support/fake_open_api.hpp"
#include "support/portable.hpp"

namespace e2e {
namespace {

using nlohmann::json;
using testsupport::Answer;
using testsupport::FakeOpenApi;

class AccessTokenEndToEnd : public ::testing::Test {
 protected:
  std::map<std::string, std::string> Env(const FakeOpenApi& api) const {
    std::map<std::string, std::string> env = {{"OPENAPI_HOST", api.BaseUrl()},
                                              {"APP_ID", "app-1"},
                                              {"APP_SECRET", kSecret},
                                              {"SOURCE_DIR", dir_.path()},
                                              {"TOKEN_CACHE_KEY", kKey}};
    if (!api.CaFile().empty()) env["OPENAPI_CA_FILE"] = api.CaFile();
    return env;
  }

  std::string CacheFile() const { return dir_.path() + "/access_token.json"; }

  TempDir dir_;
};

TEST_F(AccessTokenEndToEnd, OneTokenRequestServesLaterCallsAndLaterRunsOverOneConnection) {
  FakeOpenApi api;
  const std::string token_reply = TokenReply("tok-live", std::time(nullptr) + 7200);
  api.Reply("POST", kTokenPath, Answer(token_reply));
  api.Reply("GET", "/open/v1/user_info", Answer(kInfo));

  {
    auto server = Spawn(ORVANE_MCP_BINARY, dir_, Env(api));
    ASSERT_EQ(server->ReadLine(), kBanner);
    for (int id = 1; id <= 3; ++id) {
      json result = ResultOf(server->Call(UserInfoCall(id)));
      EXPECT_EQ(result["content"][0]["text"], kInfo) << result;
      EXPECT_FALSE(result.contains("isError"));
    }
    server->CloseStdin();
    EXPECT_EQ(server->Wait(), 0);
    EXPECT_EQ(server->Stderr().find(kSecret), std::string::npos);
  }
  // A second run finds the token in the cache file and asks for none.
  {
    auto server = Spawn(ORVANE_MCP_BINARY, dir_, Env(api));
    ASSERT_EQ(server->ReadLine(), kBanner);
    EXPECT_EQ(ResultOf(server->Call(UserInfoCall(4)))["content"][0]["text"], kInfo);
  }

  EXPECT_EQ(api.RequestsTo(kTokenPath).size(), 1u);
  const auto calls = api.RequestsTo("/open/v1/user_info");
  ASSERT_EQ(calls.size(), 4u);
  std::set<int> first_run_ports;
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].Header("access_token"), "tok-live") << "call " << i;
    if (i < 3) first_run_ports.insert(calls[i].remote_port);
  }
  EXPECT_EQ(first_run_ports.size(), 1u) << "calls of one run should share one connection";

  // The cache holds the token reply sealed: nonce, ciphertext and tag, owner-only.
  struct stat info_stat {};
  ASSERT_EQ(::stat(CacheFile().c_str(), &info_stat), 0);
  EXPECT_EQ(static_cast<size_t>(info_stat.st_size), token_reply.size() + 28);
  // Under wine the file's access list has no POSIX mode to show.
  if (!testsupport::UnderWine()) {
    EXPECT_EQ(info_stat.st_mode & 0777, 0600);
  }
}

TEST_F(AccessTokenEndToEnd, RefusedTokenRequestIsAnErrorResultAndTheToolIsNotCalled) {
  FakeOpenApi api;
  api.Reply("POST", kTokenPath, Answer(R"({"code":10002,"msg":"secret_key 错误"})"));
  api.Reply("GET", "/open/v1/user_info", Answer(R"({"code":0})"));
  auto server = Spawn(ORVANE_MCP_BINARY, dir_, Env(api));
  ASSERT_EQ(server->ReadLine(), kBanner);

  json answer = json::parse(server->Call(UserInfoCall(1)).value_or("null"));
  EXPECT_FALSE(answer.contains("error")) << answer;
  EXPECT_EQ(answer["result"]["isError"], true);
  EXPECT_EQ(answer["result"]["content"][0]["text"], "secret_key 错误");
  EXPECT_TRUE(api.RequestsTo("/open/v1/user_info").empty());
  EXPECT_FALSE(std::filesystem::exists(CacheFile()));

  server->CloseStdin();
  ASSERT_EQ(server->Wait(), 0);
  const std::string log = server->Stderr();
  EXPECT_NE(log.find("Orvane接口-接口返回错误"), std::string::npos) << log;
  EXPECT_EQ(log.find(kSecret), std::string::npos) << log;
}

TEST_F(AccessTokenEndToEnd, HttpsWithTheConfiguredCaBundle) {
  FakeOpenApi api(FakeOpenApi::Scheme::kHttps);
  api.ReplyToken("tok-tls", std::time(nullptr) + 7200);
  api.Reply("GET", "/open/v1/user_duration", Answer(R"({"code":0,"data":{}})"));
  auto server = Spawn(ORVANE_MCP_BINARY, dir_, Env(api));
  ASSERT_EQ(server->ReadLine(), kBanner);

  json result = ResultOf(server->Call(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_user_duration"}})"));
  EXPECT_EQ(result["content"][0]["text"], R"({"code":0,"data":{}})") << result;
  ASSERT_EQ(api.RequestsTo("/open/v1/user_duration").size(), 1u);
  EXPECT_EQ(api.RequestsTo("/open/v1/user_duration")[0].Header("access_token"), "tok-tls");
}

}  // namespace
}  // namespace e2e
