// The token cache under hostile conditions: writers killed mid-renewal, a
// SOURCE_DIR that is missing, read-only or full, and a token reply of the
// wrong kind. In every case the secrets stay off both output streams.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "e2e/source_dir_fixture.hpp"
#include "e2e/token_servers_fixture.hpp"
#include "support/fake_open_api.hpp"
#include "support/portable.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::Answer;
using testsupport::ReadBytes;
using testsupport::ServerProcess;
using testsupport::WriteBytes;

// Files beside the cache and its locks: whatever a write left behind, by any name.
std::size_t TempFilesIn(const std::string& dir) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "access_token.json" && name != "access_token.json.lock" &&
        name != "access_token.json.takeover.lock" && name != "filler") {
      ++n;
    }
  }
  return n;
}

class TokenFaults : public TokenServers {
 protected:
  // What a run put on either stream must hold none of the secrets; `tokens`
  // are the access tokens in play, none of which a get_user_info answer carries.
  static void ExpectNoSecrets(const std::string& streams, const std::set<std::string>& tokens) {
    EXPECT_EQ(streams.find(kSecret), std::string::npos) << streams;
    EXPECT_EQ(streams.find(kKey), std::string::npos) << streams;
    for (const std::string& token : tokens) {
      EXPECT_EQ(streams.find(token), std::string::npos) << token << " in: " << streams;
    }
  }
};

// Every call renews (the token handed out is always inside the renewal
// margin), and the server is killed at a random moment of a burst of calls.
// After each kill the cache is some complete reply the open API gave, and at
// most the one write in flight left a temporary file: the next write removes
// it.
TEST_F(TokenFaults, KillsDuringRenewalsLeaveAWholeFileAndBoundedLeftovers) {
  const std::string cache = dir_.path() + "/access_token.json";
  std::set<std::string> replies;
  std::set<std::string> tokens;
  auto hand_out = [&](int round) {
    const std::string token = "tok-round-" + std::to_string(round);
    const std::string reply = TokenReply(token, std::time(nullptr) + 300);
    replies.insert(reply);
    tokens.insert(token);
    api_.Reply("POST", kTokenPath, Answer(reply));
  };
  hand_out(0);
  WriteBytes(cache, common::crypto::Seal(kKey, *replies.begin()).value());

  // A moment counts from the round's first token request, not from the
  // burst: how long a server takes to get there (start-up, the first call)
  // varies with the build and the machine's load, while the pace of renewals
  // after it stays steady, about one every 6 ms on Linux, sanitized or not.
  // The window then spans a handful of renewals. The .exe under wine renews
  // every 25 ms or so, so its window is five times as long.
  const auto window = std::chrono::microseconds(testsupport::UnderWine() ? 200000 : 40000);
  constexpr std::size_t kRenewals = 200;
  std::mt19937 random(20261216);
  std::uniform_int_distribution<long> moment_us(0, window.count());
  std::size_t most_leftovers = 0;
  std::string streams;
  int round = 0;
  while (TokenRequests() < kRenewals && round < 1000) {
    hand_out(++round);
    auto server = Start(dir_.path());
    const std::size_t requests_before = TokenRequests();
    std::string burst;
    for (int i = 0; i < 40; ++i) burst += UserInfoCall(i) + "\n";
    server->Write(burst);
    const auto give_up = std::chrono::steady_clock::now() + testsupport::kDefaultWait;
    while (TokenRequests() == requests_before && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::chrono::microseconds moment(moment_us(random));
    std::this_thread::sleep_for(moment);
    server->Signal(SIGKILL);
    ASSERT_TRUE(server->Wait().has_value());
    streams += server->RemainingStdout() + server->Stderr();

    auto opened = common::crypto::Open(kKey, ReadBytes(cache));
    ASSERT_TRUE(opened) << "round " << round << ": the cache no longer opens";
    ASSERT_EQ(replies.count(opened.value()), 1u) << "round " << round << ": " << opened.value();
    most_leftovers = std::max(most_leftovers, TempFilesIn(dir_.path()));
    ASSERT_LE(TempFilesIn(dir_.path()), 1u) << "round " << round;
  }
  ASSERT_GE(TokenRequests(), kRenewals) << "after " << round << " rounds";

  // A run that is not killed leaves no temporary file at all.
  {
    auto server = Start(dir_.path());
    json answer = json::parse(server->Call(UserInfoCall(1)).value_or("null"));
    EXPECT_EQ(answer["result"]["content"][0]["text"], kInfo) << answer;
    server->CloseStdin();
    EXPECT_EQ(server->Wait(), 0);
    streams += server->RemainingStdout() + server->Stderr();
  }
  EXPECT_EQ(TempFilesIn(dir_.path()), 0u);
  ExpectNoSecrets(streams, tokens);
  std::printf("%d kills over %zu renewals; most temporary files left at once: %zu\n", round,
              TokenRequests(), most_leftovers);
}

// A token that is due cannot be stored: the call fails with the save error
// (the token in hand is not used), and an old cache stays as it was.
TEST_F(TokenFaults, UnwritableSourceDirFailsTheCallAndKeepsTheOldCache) {
  enum class Fault { kMissing, kReadOnly, kFull };
  struct Case {
    const char* name;
    Fault fault;
  };
  const Case cases[] = {
      {"missing", Fault::kMissing}, {"read-only", Fault::kReadOnly}, {"full", Fault::kFull}};
  const std::string old_reply = TokenReply("tok-old", std::time(nullptr) + 100);
  const std::string old_file = common::crypto::Seal(kKey, old_reply).value();
  api_.Reply("POST", kTokenPath, Answer(TokenReply("tok-new", std::time(nullptr) + 7200)));

  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir_.path() + "/" + c.name;
    std::unique_ptr<ReadOnlyDir> read_only;
    std::unique_ptr<TinyTmpfs> tmpfs;
    if (c.fault != Fault::kMissing) fs::create_directory(source);
    if (c.fault == Fault::kFull) {
      tmpfs = std::make_unique<TinyTmpfs>(source);
      if (!tmpfs->ok()) {
        ADD_FAILURE() << "no tmpfs can be mounted here; the full case is not covered";
        continue;
      }
    }
    if (c.fault != Fault::kMissing) WriteBytes(source + "/access_token.json", old_file);
    if (c.fault == Fault::kFull) tmpfs->Fill();
    if (c.fault == Fault::kReadOnly) {
      read_only = std::make_unique<ReadOnlyDir>(source);
      ASSERT_TRUE(read_only->ok());
    }

    const std::size_t asked_before = TokenRequests();
    auto server = Start(source);
    json answer = json::parse(server->Call(UserInfoCall(++id)).value_or("null"));
    const json& result = answer["result"];
    EXPECT_EQ(result["isError"], true) << answer;
    const std::string text = result["content"][0]["text"].get<std::string>();
    EXPECT_EQ(text.rfind(kSaveFailed, 0), 0u) << text;
    EXPECT_EQ(TokenRequests(), asked_before + 1);
    server->CloseStdin();
    EXPECT_EQ(server->Wait(), 0);
    ExpectNoSecrets(answer.dump() + server->RemainingStdout() + server->Stderr(),
                    {"tok-old", "tok-new"});

    if (c.fault == Fault::kMissing) {
      EXPECT_FALSE(fs::exists(source));
    } else {
      EXPECT_EQ(ReadBytes(source + "/access_token.json"), old_file);
      EXPECT_EQ(TempFilesIn(source), 0u);
    }
  }
}

// A token of the wrong kind, from the token endpoint or in the cache's
// plaintext, is refused without its value showing anywhere.
TEST_F(TokenFaults, NumericTokenIsNeverQuoted) {
  const std::string numeric = "987654321012";
  const std::string reply = R"({"code":0,"msg":"ok","data":{"access_token":)" + numeric +
                            R"(,"expire_in":)" + std::to_string(std::time(nullptr) + 7200) + "}}";
  struct Case {
    const char* name;
    bool in_cache;  // else from the token endpoint
  };
  const Case cases[] = {{"token endpoint", false}, {"cache plaintext", true}};
  api_.Reply("POST", kTokenPath, Answer(reply));
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir_.path() + "/" + std::to_string(id);
    fs::create_directory(source);
    if (c.in_cache) {
      WriteBytes(source + "/access_token.json", common::crypto::Seal(kKey, reply).value());
    }
    auto server = Start(source);
    json answer = json::parse(server->Call(UserInfoCall(++id)).value_or("null"));
    EXPECT_EQ(answer["result"]["isError"], true) << answer;
    server->CloseStdin();
    EXPECT_EQ(server->Wait(), 0);
    ExpectNoSecrets(answer.dump() + server->RemainingStdout() + server->Stderr(), {numeric});
  }
}

}  // namespace
}  // namespace e2e
