#pragma once

// What the end-to-end tests of the token cache share: one application's
// secrets, the token and user-info replies, and a fixture that starts servers
// against one fake open API with a SOURCE_DIR of the test's choosing.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/process_fixture.hpp"
#include "support/fake_open_api.hpp"

namespace e2e {

inline constexpr const char* kSecret = "app-secret-never-shown";
inline constexpr const char* kKey = "cache-key-of-24-bytes!!!";  // 24 bytes: AES-192
inline constexpr const char* kTokenPath = "/open/v1/access_token";
inline const std::string kInfo = R"({"code":0,"msg":"ok","data":{"name":"n"}})";
inline const std::string kSaveFailed = "保存 token 文件失败，请检查是否填写了 SOURCE_DIR 字段：";

inline std::string TokenReply(const std::string& token, std::int64_t expire_in) {
  return R"({"code":0,"msg":"ok","data":{"access_token":")" + token + R"(","expire_in":)" +
         std::to_string(expire_in) + "}}";
}

inline std::string UserInfoCall(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"get_user_info"}})";
}

// The answer's tool result, or null when there was none.
inline nlohmann::json ResultOf(const std::optional<std::string>& line) {
  if (!line) return nullptr;
  nlohmann::json answer = nlohmann::json::parse(*line, nullptr, false);
  return answer.contains("result") ? answer["result"] : nlohmann::json();
}

// user_info always answers kInfo; the token endpoint is each test's own.
class TokenServers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    api_.Reply("GET", "/open/v1/user_info", testsupport::Answer(kInfo));
  }

  // A server whose banner has been read, run in the test's directory.
  std::unique_ptr<testsupport::ServerProcess> Start(const std::string& source_dir) const {
    auto server = Spawn(ORVANE_MCP_BINARY, dir_,
                        {{"OPENAPI_HOST", api_.BaseUrl()},
                         {"APP_ID", "app-1"},
                         {"APP_SECRET", kSecret},
                         {"SOURCE_DIR", source_dir},
                         {"TOKEN_CACHE_KEY", kKey}});
    EXPECT_EQ(server->ReadLine(), kBanner);
    return server;
  }

  std::size_t TokenRequests() const { return api_.RequestsTo(kTokenPath).size(); }

  testsupport::FakeOpenApi api_;
  TempDir dir_;
};

}  // namespace e2e
