// The host stops reading: it closes its end of the server's standard output
// while answers stream out, or while a call waits on the open API, and keeps
// standard input open. The server learns of it at its next answer, logs it
// once and exits with status 0, as at the end of input: never by SIGPIPE,
// never waiting on for more input.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "e2e/process_fixture.hpp"
#include "support/fake_open_api.hpp"

namespace e2e {
namespace {

using testsupport::FakeOpenApi;
using testsupport::ServerProcess;
using Clock = std::chrono::steady_clock;

constexpr const char* kSecret = "app-secret-of-a-closed-host";
constexpr const char* kKey = "cache-key-of-24-bytes!!!";
constexpr const char* kToken = "token-of-a-closed-host";
constexpr const char* kUserInfoPath = "/open/v1/user_info";
const std::string kInfo = R"({"code":0,"msg":"ok","data":{"name":"n"}})";

std::string Request(int id, const std::string& method, const std::string& params = "") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + "\"" +
         (params.empty() ? "" : R"(,"params":)" + params) + "}";
}

std::string UserInfoCall(int id) {
  return Request(id, "tools/call", R"({"name":"get_user_info"})");
}

class ClosedStdout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    api_.ReplyToken(kToken, static_cast<long long>(std::time(nullptr)) + 7200);
    api_.Reply("GET", kUserInfoPath, testsupport::Answer(kInfo));
    server_ =
        std::make_unique<ServerProcess>(ServerProcess::Options{ORVANE_MCP_BINARY,
                                                               {{"OPENAPI_HOST", api_.BaseUrl()},
                                                                {"APP_ID", "app-1"},
                                                                {"APP_SECRET", kSecret},
                                                                {"SOURCE_DIR", dir_.path()},
                                                                {"TOKEN_CACHE_KEY", kKey}},
                                                               dir_.path()});
    ASSERT_EQ(server_->ReadLine(), kBanner);
    // A token in play, so that a leak of it would show.
    const std::optional<std::string> answer = server_->Call(UserInfoCall(1));
    ASSERT_TRUE(answer.has_value());
    seen_ = *answer;
    ASSERT_NE(seen_.find("\"text\":" + nlohmann::json(kInfo).dump()), std::string::npos) << seen_;
  }

  // The server ends by itself, stdin still open, within `bound`; what it
  // left on its streams tells why and holds no secret.
  void ExpectCleanExit(std::chrono::seconds bound) {
    const auto closed = Clock::now();
    const std::optional<int> status = server_->Wait(bound);
    ASSERT_TRUE(status.has_value()) << "still running " << bound.count() << " s after the close";
    EXPECT_EQ(*status, 0) << "a status of 128+N is death by signal N";
    std::printf(
        "exited %lld ms after stdout was closed\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count()));
    const std::string err = server_->Stderr();
    EXPECT_NE(err.find("Error handling message: failed to write response: "), std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    const std::string streams = seen_ + err;
    for (const char* secret : {kSecret, kKey, kToken}) {
      EXPECT_EQ(streams.find(secret), std::string::npos) << secret << " in: " << streams;
    }
  }

  FakeOpenApi api_;
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string seen_;  // every stdout line the test read
};

TEST_F(ClosedStdout, WhileAnswersStreamOut) {
  // Each answer is far longer than its request: the requests fit the input
  // pipe at once while the answers fill the output pipe and the server
  // blocks writing one of them.
  std::string burst;
  for (int id = 2; id < 200; ++id) burst += Request(id, "tools/list") + "\n";
  server_->Write(burst);
  const std::optional<std::string> first = server_->ReadLine();
  ASSERT_TRUE(first.has_value());
  seen_ += *first;
  server_->CloseStdout();
  ExpectCleanExit(std::chrono::seconds(10));
}

TEST_F(ClosedStdout, WhileACallWaitsOnTheOpenApi) {
  testsupport::FakeReply slow = testsupport::Answer(kInfo);
  slow.delay = std::chrono::milliseconds(800);
  api_.Reply("GET", kUserInfoPath, slow);
  api_.ClearRequests();
  server_->WriteLine(UserInfoCall(2));
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while (api_.RequestsTo(kUserInfoPath).empty() && Clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(api_.RequestsTo(kUserInfoPath).size(), 1u) << server_->Stderr();
  server_->CloseStdout();
  // The call runs to its end; its answer is the write that fails.
  ExpectCleanExit(std::chrono::seconds(10));
}

}  // namespace
}  // namespace e2e
