// Several servers started with one SOURCE_DIR, as when a person runs a few
// assistant hosts at once: one token renewal between them.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/crypto/aes_gcm.hpp"
#include "e2e/source_dir_fixture.hpp"
#include "e2e/token_servers_fixture.hpp"
#include "platform/platform.hpp"
#include "support/fake_open_api.hpp"
#include "support/portable.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::Answer;
using testsupport::FakeReply;
using testsupport::ServerProcess;

class SharedCacheDir : public TokenServers {
 protected:
  // The token endpoint answers after `delay`, which keeps a renewal in
  // progress long enough for every other server to find the token due too.
  void ReplyToken(const std::string& token, std::chrono::milliseconds delay) {
    FakeReply reply = Answer(TokenReply(token, std::time(nullptr) + 7200));
    reply.delay = delay;
    api_.Reply("POST", kTokenPath, reply);
  }

  // A cached token inside the renewal margin: due, though not yet expired.
  void WriteDueCache(const std::string& dir) const {
    const std::string sealed =
        common::crypto::Seal(kKey, TokenReply("tok-due", std::time(nullptr) + 100)).value();
    std::ofstream(dir + "/access_token.json", std::ios::binary) << sealed;
  }
};

TEST_F(SharedCacheDir, TwentyServersFindingTheTokenDueRenewItOnce) {
  WriteDueCache(dir_.path());
  ReplyToken("tok-shared", std::chrono::milliseconds(300));
  std::vector<std::unique_ptr<ServerProcess>> servers;
  for (int i = 0; i < 20; ++i) servers.push_back(Start(dir_.path()));
  for (std::size_t i = 0; i < servers.size(); ++i) {
    servers[i]->WriteLine(UserInfoCall(static_cast<int>(i) + 1));
  }
  for (std::size_t i = 0; i < servers.size(); ++i) {
    json result = ResultOf(servers[i]->ReadLine(std::chrono::seconds(30)));
    EXPECT_EQ(result["content"][0]["text"], kInfo) << "server " << i << ": " << result;
    EXPECT_FALSE(result.contains("isError")) << "server " << i;
  }
  EXPECT_EQ(TokenRequests(), 1u);
  for (const auto& call : api_.RequestsTo("/open/v1/user_info")) {
    EXPECT_EQ(call.Header("access_token"), "tok-shared");
  }
}

// The operating system drops the lock of a process that dies, so the servers
// waiting behind it go on at once: one of them renews, the others use its
// file. Had they waited out the bound instead, each would have renewed.
TEST_F(SharedCacheDir, ServerKilledWhileRenewingDoesNotHoldTheOthersBack) {
  WriteDueCache(dir_.path());
  ReplyToken("tok-after-kill", std::chrono::milliseconds(1500));
  auto holder = Start(dir_.path());
  std::vector<std::unique_ptr<ServerProcess>> waiters;
  for (int i = 0; i < 5; ++i) waiters.push_back(Start(dir_.path()));

  holder->WriteLine(UserInfoCall(1));
  const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (TokenRequests() == 0 && std::chrono::steady_clock::now() < asked) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(TokenRequests(), 1u) << "the first server never asked for a token";
  for (std::size_t i = 0; i < waiters.size(); ++i) {
    waiters[i]->WriteLine(UserInfoCall(static_cast<int>(i) + 2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all of them at the lock
  const auto killed = std::chrono::steady_clock::now();
  holder->Signal(SIGKILL);

  for (std::size_t i = 0; i < waiters.size(); ++i) {
    json result = ResultOf(waiters[i]->ReadLine(std::chrono::seconds(30)));
    EXPECT_EQ(result["content"][0]["text"], kInfo) << "server " << i << ": " << result;
  }
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - killed);
  EXPECT_EQ(TokenRequests(), 2u) << "the killed server's and one renewal after it";
  RecordProperty("kill_to_last_answer_ms", static_cast<int>(waited.count()));
  std::printf("from the kill to the last answer: %lld ms (token endpoint takes 1500 ms)\n",
              static_cast<long long>(waited.count()));
}

// One directory whose renewal lock another process holds past every
// server's wait (a holder stopped mid-renewal), with a token endpoint of its
// own that issues a new token per request, all in the same second, each
// answered later than the one issued before it.
struct StalledRound {
  std::string dir;
  testsupport::FakeOpenApi api;
  std::mutex mutex;
  int issued = 0;  // guarded by mutex
  std::vector<std::unique_ptr<ServerProcess>> servers;
  platform::LockAttempt stalled = std::optional<platform::FileLock>();

  std::string LastIssued() {
    std::lock_guard<std::mutex> lock(mutex);
    return "tok-" + std::to_string(issued);
  }
};

// The waiters give up on the stalled holder together. Renewing all at once,
// the last to write kept its token, rarely the one issued last, which an
// open API that revokes older tokens would be the only one to take.
TEST_F(SharedCacheDir, WaitersGivingUpOnAStalledHolderEndWithTheTokenIssuedLast) {
  // The stalled holder is this process's lock, which wine's own file locks
  // do not see: there the servers would never wait.
  SKIP_UNDER_WINE("the test's lock is not one a Windows program sees");
  constexpr int kRounds = 9, kWaiters = 4;
  const std::int64_t expire_in = std::time(nullptr) + 7200;
  std::vector<std::unique_ptr<StalledRound>> rounds;
  for (int r = 0; r < kRounds; ++r) {
    auto round = std::make_unique<StalledRound>();
    round->dir = dir_.path() + "/round-" + std::to_string(r);
    fs::create_directory(round->dir);
    WriteDueCache(round->dir);
    round->api.Reply("GET", "/open/v1/user_info", Answer(kInfo));
    FakeReply issuing = Answer("");
    StalledRound* self = round.get();
    issuing.per_request = [self, expire_in](FakeReply& reply) {
      std::lock_guard<std::mutex> lock(self->mutex);
      const int n = ++self->issued;
      reply.body = TokenReply("tok-" + std::to_string(n), expire_in);
      reply.delay = std::chrono::milliseconds(100 * std::max(0, 5 - n));
    };
    round->api.Reply("POST", kTokenPath, issuing);
    round->stalled =
        platform::LockFile(round->dir + "/access_token.json.lock", std::chrono::milliseconds(0));
    ASSERT_TRUE(round->stalled && round->stalled.value()) << "the stalled holder's lock";
    for (int i = 0; i < kWaiters; ++i) {
      round->servers.push_back(Spawn(ORVANE_MCP_BINARY, dir_,
                                     {{"OPENAPI_HOST", round->api.BaseUrl()},
                                      {"APP_ID", "app-1"},
                                      {"APP_SECRET", kSecret},
                                      {"SOURCE_DIR", round->dir},
                                      {"TOKEN_CACHE_KEY", kKey}}));
      ASSERT_EQ(round->servers.back()->ReadLine(), kBanner);
    }
    rounds.push_back(std::move(round));
  }
  for (auto& round : rounds) {
    for (int i = 0; i < kWaiters; ++i) round->servers[i]->WriteLine(UserInfoCall(i + 1));
  }
  int ending_with_the_last = 0;
  std::size_t renewals = 0;
  for (int r = 0; r < kRounds; ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    StalledRound& round = *rounds[r];
    for (auto& server : round.servers) {
      json result = ResultOf(server->ReadLine(std::chrono::seconds(90)));
      EXPECT_EQ(result["content"][0]["text"], kInfo) << result;
    }
    renewals += round.api.RequestsTo(kTokenPath).size();
    round.api.ClearRequests();
    for (int i = 0; i < kWaiters; ++i) {
      json result = ResultOf(round.servers[i]->Call(UserInfoCall(100 + i)));
      EXPECT_EQ(result["content"][0]["text"], kInfo) << result;
    }
    const std::string last = round.LastIssued();
    const std::string cached =
        common::crypto::Open(kKey, testsupport::ReadBytes(round.dir + "/access_token.json"))
            .value();
    const bool cache_ok = json::parse(cached)["data"]["access_token"] == last;
    EXPECT_TRUE(cache_ok) << "issued last: " << last << ", cached: " << cached;
    for (const auto& call : round.api.RequestsTo("/open/v1/user_info")) {
      EXPECT_EQ(call.Header("access_token"), last);
    }
    ending_with_the_last += cache_ok ? 1 : 0;
  }
  std::printf("rounds whose cache ended with the token issued last: %d of %d (%zu renewals)\n",
              ending_with_the_last, kRounds, renewals);
}

// A directory the lock file cannot be made in: a token that is not due works
// as ever, a due one is fetched and the failed save reported, as before.
TEST_F(SharedCacheDir, ReadOnlyDirectoryWorksAsBefore) {
  const std::string ro = dir_.path() + "/ro";
  fs::create_directory(ro);
  const std::string valid =
      common::crypto::Seal(kKey, TokenReply("tok-valid", std::time(nullptr) + 3600)).value();
  std::ofstream(ro + "/access_token.json", std::ios::binary) << valid;
  ReplyToken("tok-new", std::chrono::milliseconds(0));
  {
    ReadOnlyDir read_only(ro);
    if (!read_only.ok()) GTEST_SKIP() << "no read-only directory can be made here";
    auto server = Start(ro);
    json result = ResultOf(server->Call(UserInfoCall(1)));
    EXPECT_EQ(result["content"][0]["text"], kInfo) << result;
    EXPECT_EQ(TokenRequests(), 0u);
    EXPECT_EQ(api_.RequestsTo("/open/v1/user_info").at(0).Header("access_token"), "tok-valid");
  }
  EXPECT_FALSE(fs::exists(ro + "/access_token.json.lock"));

  WriteDueCache(ro);
  {
    ReadOnlyDir read_only(ro);
    auto server = Start(ro);
    json result = ResultOf(server->Call(UserInfoCall(2)));
    EXPECT_EQ(result["isError"], true) << result;
    const std::string text = result["content"][0]["text"].get<std::string>();
    EXPECT_EQ(text.rfind(kSaveFailed, 0), 0u) << text;
    EXPECT_EQ(TokenRequests(), 1u);
  }
}

}  // namespace
}  // namespace e2e
