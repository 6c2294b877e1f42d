// The server goes on listening while a long call runs: pings are answered at
// once, a cancellation stops the call and nothing is sent for it, other lines
// wait their turn, and a stop signal or the end of input ends the call early
// with its answer. The test tool test_long waits on its call control.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "e2e/process_fixture.hpp"
#include "support/fake_open_api.hpp"
#include "support/portable.hpp"

namespace {

// Under wine SIGINT reaches the console control handler; SIGTERM ends the
// process without any handler.
int StopSignal() {
  return testsupport::UnderWine() ? SIGINT : SIGTERM;
}

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kModernMeta =
    R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
    R"("io.modelcontextprotocol/clientCapabilities":{}})";

std::string LongCall(int id, int ms, const std::string& meta = "") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"test_long","arguments":{"ms":)" +
         std::to_string(ms) + "}" + (meta.empty() ? "" : "," + meta) + "}}";
}

std::string Ping(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})";
}

std::string Cancel(int id) {
  return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
         std::to_string(id) + R"(,"reason":"user"}})";
}

// The text of a tool answer; "" when the line is something else.
std::string TextOf(const std::optional<std::string>& line) {
  if (!line) return "";
  const json answer = json::parse(*line, nullptr, false);
  if (!answer.contains("result") || !answer["result"].contains("content")) return "";
  return answer["result"]["content"][0].value("text", "");
}

class LongCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = e2e::Spawn(ORVANE_MCP_TESTTOOLS_BINARY, dir_, e2e::ValidTokenEnv(dir_));
    ASSERT_EQ(server_->ReadLine(), e2e::kBanner);
  }

  // The next line, and how long it took to come.
  std::optional<std::string> Timed(milliseconds& took, milliseconds timeout = milliseconds(5000)) {
    const auto start = Clock::now();
    std::optional<std::string> line = server_->ReadLine(timeout);
    took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    return line;
  }

  // Lets the call begin its wait, so that what follows meets it in hand.
  static void LetItStart() { std::this_thread::sleep_for(milliseconds(150)); }

  // A long call, under way by the time this returns.
  void StartLongCall(int id, int ms, const std::string& meta) {
    server_->WriteLine(LongCall(id, ms, meta));
    LetItStart();
  }

  e2e::TempDir dir_;
  std::unique_ptr<testsupport::ServerProcess> server_;
};

// Under wine the Windows program answers through more layers; what is
// measured is that the answer does not wait for the call.
milliseconds Prompt() {
  return milliseconds(testsupport::UnderWine() ? 400 : 100);
}

TEST_F(LongCalls, PingIsAnsweredWhileACallRunsInBothEras) {
  for (const std::string& meta : {std::string(), kModernMeta}) {
    SCOPED_TRACE(meta.empty() ? "legacy" : "modern");
    StartLongCall(1, 3000, meta);
    server_->WriteLine(Ping(2));
    milliseconds took{};
    const std::optional<std::string> pong = Timed(took);
    ASSERT_TRUE(pong.has_value());
    EXPECT_EQ(json::parse(*pong)["id"], 2) << *pong;
    EXPECT_LT(took, Prompt());
    server_->WriteLine(Cancel(1));
  }
}

TEST_F(LongCalls, CancelledCallIsNeverAnsweredAndTheNextIsServedAtOnce) {
  for (const std::string& meta : {std::string(), kModernMeta}) {
    SCOPED_TRACE(meta.empty() ? "legacy" : "modern");
    StartLongCall(7, 5000, meta);
    server_->WriteLine(Cancel(7));
    server_->WriteLine(Ping(8));
    milliseconds took{};
    const std::optional<std::string> next = Timed(took);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(json::parse(*next)["id"], 8) << "nothing for the cancelled call: " << *next;
    EXPECT_LT(took, Prompt());
  }
  // Nor later.
  EXPECT_EQ(server_->ReadLine(milliseconds(300)), std::nullopt);
}

// Everything but a ping and a cancellation waits for the call in hand and is
// answered in the order received; a cancellation of a waiting request drops it.
TEST_F(LongCalls, OtherRequestsAreAnsweredAfterTheCallInOrder) {
  server_->WriteLine(LongCall(1, 400));
  server_->WriteLine(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
  server_->WriteLine(LongCall(3, 5000));
  server_->WriteLine(R"({"jsonrpc":"2.0","id":4,"method":"resources/list"})");
  server_->WriteLine(Cancel(3));
  server_->WriteLine(Ping(5));
  std::vector<int> order;
  for (int i = 0; i < 4; ++i) {
    std::optional<std::string> line = server_->ReadLine();
    ASSERT_TRUE(line.has_value());
    order.push_back(json::parse(*line)["id"].get<int>());
    if (order.back() == 1) {
      EXPECT_EQ(TextOf(line), "none");
    }
  }
  EXPECT_EQ(order, (std::vector<int>{5, 1, 2, 4}));
}

TEST_F(LongCalls, ProgressOnlyWithAToken) {
  server_->WriteLine(LongCall(1, 250));
  std::optional<std::string> line = server_->ReadLine();
  EXPECT_EQ(TextOf(line), "none") << line.value_or("(none)");

  server_->WriteLine(LongCall(2, 250, R"("_meta":{"progressToken":"tok-2"})"));
  std::vector<json> notes;
  for (line = server_->ReadLine();
       line && line->find("notifications/progress") != std::string::npos;
       line = server_->ReadLine()) {
    notes.push_back(json::parse(*line));
  }
  EXPECT_EQ(TextOf(line), "none");
  ASSERT_GE(notes.size(), 2u);
  EXPECT_EQ(notes[0],
            json::parse(R"({"jsonrpc":"2.0","method":"notifications/progress",)"
                        R"("params":{"progressToken":"tok-2","progress":1,"message":"step"}})"));
  EXPECT_EQ(notes[1]["params"]["progress"], 2);

  // A modern request's token: the same notification, no _meta of a
  // subscription in it.
  server_->WriteLine(LongCall(3, 150,
                              R"("_meta":{"progressToken":9,)"
                              R"("io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
                              R"("io.modelcontextprotocol/clientCapabilities":{}})"));
  line = server_->ReadLine();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(json::parse(*line)["params"],
            json::parse(R"({"progressToken":9,"progress":1,"message":"step"})"));
  do {
    line = server_->ReadLine();
  } while (line && line->find("notifications/progress") != std::string::npos);
  EXPECT_EQ(json::parse(line.value_or("{}"))["result"]["resultType"], "complete");
}

TEST_F(LongCalls, StopSignalEndsTheCallEarlyWithItsAnswer) {
  server_->WriteLine(LongCall(4, 60000));
  server_->WriteLine(Ping(5));
  ASSERT_TRUE(server_->ReadLine().has_value());
  server_->WriteLine(R"({"jsonrpc":"2.0","id":6,"method":"tools/list"})");  // never answered
  server_->Signal(StopSignal());
  const std::optional<std::string> answer = server_->ReadLine();
  EXPECT_EQ(TextOf(answer), "stop signal") << answer.value_or("(none)");
  EXPECT_EQ(server_->ReadLine(), "Server error: context canceled");
  EXPECT_EQ(server_->Wait(), 0);
  EXPECT_EQ(server_->RemainingStdout(), "");
}

// A script that pipes its requests and closes its input still gets every
// answer; the call in hand hears of the end and stops waiting.
TEST_F(LongCalls, EndOfInputAnswersWhatWasTakenThenExits) {
  server_->WriteLine(LongCall(1, 60000));
  server_->WriteLine(R"({"jsonrpc":"2.0","id":2,"method":"resources/list"})");
  server_->CloseStdin();
  EXPECT_EQ(TextOf(server_->ReadLine()), "input ended");
  const std::optional<std::string> second = server_->ReadLine();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(json::parse(*second)["id"], 2);
  EXPECT_EQ(server_->Wait(), 0);
  EXPECT_EQ(server_->RemainingStdout(), "");
}

// A host that stops reading while a long call runs: the call's answer cannot
// be written, and the server ends as at the end of input, without waiting
// for input that may never come.
TEST_F(LongCalls, FailedWriteOfALongCallsAnswerEndsServing) {
  server_->WriteLine(LongCall(1, 300));
  server_->CloseStdout();
  const std::optional<int> status = server_->Wait(std::chrono::seconds(5));
  ASSERT_TRUE(status.has_value()) << "still waiting for input, stdin open";
  EXPECT_EQ(*status, 0);
  EXPECT_NE(server_->Stderr().find("Error handling message: failed to write response: "),
            std::string::npos)
      << server_->Stderr();
}

// In the modern era any tool call runs off the reading loop: one cancelled
// while its open API request hangs is never answered, and the next request
// does not wait for the abandoned one.
TEST(ModernCancellation, CancelledCallOfAnOrdinaryToolIsNotAnswered) {
  e2e::TempDir dir;
  testsupport::FakeOpenApi api;
  api.ReplyToken("tok", static_cast<long long>(std::time(nullptr)) + 3600);
  testsupport::FakeReply slow = testsupport::Answer(R"({"code":0,"msg":"ok","data":{}})");
  slow.delay = std::chrono::seconds(3);
  api.Reply("GET", "/open/v1/user_info", slow);
  auto env = e2e::ValidTokenEnv(dir);
  env["OPENAPI_HOST"] = api.BaseUrl();
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir, env);
  ASSERT_EQ(server->ReadLine(), e2e::kBanner);
  server->WriteLine(
      R"({"jsonrpc":"2.0","id":"a","method":"tools/call","params":{"name":"get_user_info",)" +
      kModernMeta + "}}");
  std::this_thread::sleep_for(milliseconds(200));
  server->WriteLine(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"a"}})");
  server->WriteLine(R"({"jsonrpc":"2.0","id":"b","method":"tools/list","params":{)" + kModernMeta +
                    "}}");
  const auto start = Clock::now();
  const std::optional<std::string> next = server->ReadLine();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(json::parse(*next)["id"], "b");
  EXPECT_LT(Clock::now() - start, Prompt());
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(server->RemainingStdout(), "") << "the abandoned call stays unanswered";
}

}  // namespace
