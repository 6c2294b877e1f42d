// The server goes on listening while an upload is in hand: a ping is
// answered, a cancellation ends the transfer and nothing is sent for it, a
// stop signal ends it with its error, the end of input lets it finish, and
// progress goes out only for a request that asked for it.

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/upload_fixture.hpp"

namespace e2e {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testsupport::StoreBehaviour;

constexpr std::size_t kTaken = 1 << 20;  // what the store reads before it stops reading

class UploadListeningTest : public UploadFileTest {
 protected:
  // Sends upload_file for a 16 MiB file as request `id`, and returns once the
  // store holds the first part of it.
  void Begin(int id, const std::string& meta = "") {
    testsupport::WriteBytes(InRoot("long.mp4"), std::string(16 << 20, 'l'));
    ReplySlot("long");
    std::string request = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                          R"(,"method":"tools/call","params":{"name":"upload_file",)"
                          R"("arguments":{"path":"long.mp4"})" +
                          (meta.empty() ? "" : "," + meta) + "}}";
    server_->WriteLine(request);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const auto uploads = store_.Uploads();
      if (!uploads.empty() && uploads.back().bytes >= kTaken) return;
      std::this_thread::sleep_for(milliseconds(10));
    }
    ADD_FAILURE() << "the upload never reached the store\n" << server_->Stderr();
  }

  static std::string Ping(int id) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})";
  }
  static std::string Cancel(int id) {
    return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
           std::to_string(id) + "}}";
  }
};

TEST_F(UploadListeningTest, PingIsAnsweredAndACancellationEndsTheTransferUnanswered) {
  store_.Behave(StoreBehaviour::Stall(kTaken));
  Begin(41);
  const std::optional<std::string> pong = server_->Call(Ping(42));
  ASSERT_TRUE(pong);
  EXPECT_EQ(json::parse(*pong)["id"], 42) << *pong;

  server_->WriteLine(Cancel(41));
  const std::optional<std::string> next = server_->Call(Ping(43));
  ASSERT_TRUE(next);
  EXPECT_EQ(json::parse(*next)["id"], 43) << "nothing for the cancelled call: " << *next;
  EXPECT_EQ(server_->ReadLine(milliseconds(300)), std::nullopt);
  // The transfer was abandoned, not left running: the store, reading on,
  // finds the body cut short.
  store_.Release();
  ASSERT_TRUE(store_.WaitForEnded(1, std::chrono::seconds(10)));
  EXPECT_FALSE(store_.Uploads()[0].complete);
  EXPECT_LT(store_.Uploads()[0].bytes, std::uint64_t{16} << 20);
}

TEST_F(UploadListeningTest, AStopSignalEndsTheUploadWithItsError) {
  store_.Behave(StoreBehaviour::Stall(kTaken));
  Begin(51);
  // Under wine SIGINT reaches the console control handler; SIGTERM no handler.
  server_->Signal(testsupport::UnderWine() ? SIGINT : SIGTERM);
  const std::optional<std::string> answer = server_->ReadLine();
  ASSERT_TRUE(answer);
  const json line = json::parse(*answer);
  EXPECT_EQ(line["id"], 51);
  EXPECT_TRUE(line["result"].value("isError", false)) << *answer;
  EXPECT_NE(line["result"]["content"][0]["text"].get<std::string>().find("stopped"),
            std::string::npos)
      << *answer;
  EXPECT_EQ(server_->ReadLine(), "Server error: context canceled");
  EXPECT_EQ(server_->Wait(), 0);
}

TEST_F(UploadListeningTest, TheEndOfInputLetsTheUploadFinish) {
  store_.Behave(StoreBehaviour::Pause(kTaken, milliseconds(1000)));
  Begin(61);
  server_->CloseStdin();
  const std::optional<std::string> answer = server_->ReadLine(std::chrono::seconds(60));
  ASSERT_TRUE(answer);
  const json line = json::parse(*answer);
  EXPECT_EQ(line["id"], 61);
  EXPECT_FALSE(line["result"].value("isError", false)) << *answer;
  EXPECT_EQ(line["result"]["content"].size(), 2u);
  EXPECT_EQ(server_->Wait(), 0);
  ASSERT_EQ(store_.Uploads().size(), 1u);
  EXPECT_TRUE(store_.Uploads()[0].complete);
}

// Bytes sent of the size, growing, the last one the whole file; nothing at
// all without a token.
TEST_F(UploadListeningTest, ProgressGoesOutOnlyForARequestWithAToken) {
  store_.Behave(StoreBehaviour::Pause(kTaken, milliseconds(600)));
  Begin(71, R"("_meta":{"progressToken":"up-1"})");
  std::vector<double> progress;
  std::optional<std::string> line;
  while ((line = server_->ReadLine(std::chrono::seconds(60)))) {
    const json message = json::parse(*line);
    if (message.contains("id")) break;
    ASSERT_EQ(message["method"], "notifications/progress") << *line;
    EXPECT_EQ(message["params"]["progressToken"], "up-1");
    EXPECT_EQ(message["params"]["total"], 16 << 20);
    progress.push_back(message["params"]["progress"].get<double>());
  }
  ASSERT_TRUE(line);
  EXPECT_EQ(json::parse(*line)["id"], 71);
  ASSERT_GE(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end());
  EXPECT_EQ(progress.back(), 16 << 20);

  store_.Behave(StoreBehaviour::Accept());
  Begin(72);
  const std::optional<std::string> answer = server_->ReadLine(std::chrono::seconds(60));
  ASSERT_TRUE(answer);
  EXPECT_EQ(json::parse(*answer)["id"], 72) << "no progress without a token: " << *answer;
}

}  // namespace
}  // namespace e2e
