#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "e2e/tools_e2e_fixture.hpp"
#include "support/portable.hpp"

namespace e2e {
namespace {

constexpr const char* kUserInfoPath = "/open/v1/user_info";
constexpr std::size_t kCap = std::size_t{1} << 20;

// Hostile or broken replies end the call with an error result, leave the
// server's memory near the reply limit whatever the reply's size, and leave
// the server ready for the next call.
class ReplyLimitsTest : public ToolsE2ETest {
 protected:
  std::map<std::string, std::string> ExtraEnv() const override {
    return {{"OPENAPI_MAX_REPLY_BYTES", std::to_string(kCap)}};
  }
};

testsupport::FakeReply Zeros(bool endless, std::size_t announced = 0) {
  testsupport::FakeReply reply;
  reply.endless = endless;
  if (!endless) reply.announced = announced;
  return reply;
}

TEST_F(ReplyLimitsTest, OversizedOrBrokenRepliesFailAloneWithBoundedMemory) {
  const std::string good = R"({"code":0,"msg":"ok","data":{"name":"n"}})";
  testsupport::FakeReply bomb =
      Ok(testsupport::BrotliBomb(std::size_t{256} << 20));  // some hundred bytes
  bomb.headers = {{"Content-Encoding", "br"}};
  testsupport::FakeReply cut = Ok(good);
  cut.drop_after = 10;
  const std::string over_cap =
      "reply larger than the limit of " + std::to_string(kCap) + " bytes (openapi.max_reply_bytes)";
  struct Case {
    const char* name;
    testsupport::FakeReply reply;
    std::string error_part;
  } cases[] = {
      {"Brotli bomb", bomb, over_cap},
      {"Content-Length far over the limit", Zeros(false, std::size_t{512} << 20), over_cap},
      {"endless chunked body", Zeros(true), over_cap},
      {"connection lost mid-body", cut, "partial"},
      {"brackets nested within the limit",
       Ok(std::string(kCap / 2, '[') + std::string(kCap / 2, ']')),
       "reply nested deeper than 512 levels"},
  };
  ASSERT_LT(bomb.body.size(), 4096u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api_.Reply("GET", kUserInfoPath, c.reply);
    const ToolAnswer failed = CallTool("get_user_info", std::nullopt);
    EXPECT_TRUE(failed.is_error);
    EXPECT_NE(failed.text.find(c.error_part), std::string::npos) << failed.text;
    // Generous: the server's own footprint and one limit's worth of body, far
    // below what any of these replies would take if read whole.
    const std::optional<long> peak_kib = server_->PeakMemoryKiB();
    ASSERT_TRUE(peak_kib.has_value());
    EXPECT_LT(*peak_kib, 96 * 1024);

    api_.Reply("GET", kUserInfoPath, Ok(good));
    const ToolAnswer next = CallTool("get_user_info", std::nullopt);
    EXPECT_FALSE(next.is_error) << next.text;
    EXPECT_EQ(next.text, good);
  }
}

// A GET with a long argument, and a failing reply of many bytes: the error
// text and the log lines carry a bounded part of each, and say how much of it
// was left out.
TEST_F(ReplyLimitsTest, LongAddressesAndRepliesAreCutInTextsAndLogs) {
  const std::string path = "/open/v1/common/create_upload_url";
  // Past every cut, yet short enough for the fake's longest request line.
  const std::string name(6000, 'n');
  const std::string arguments = R"({"service":"video","name":")" + name + R"("})";
  struct Case {
    const char* name;
    testsupport::FakeReply reply;
    bool url_in_result;
  } cases[] = {
      {"reply over the limit", Zeros(false, 2 * kCap), true},
      {"refusal with a long reply",
       Ok(R"({"code":40001,"msg":"参数错误","trace":")" + std::string(kCap / 2, 't') + R"("})"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api_.Reply("GET", path, c.reply);
    const std::size_t logged_before = server_->Stderr().size();
    const ToolAnswer failed = CallTool("create_upload_url", arguments);
    EXPECT_TRUE(failed.is_error);
    EXPECT_LT(failed.text.size(), 4096u) << failed.text.substr(0, 200);
    if (c.url_in_result) {
      EXPECT_NE(failed.text.find("bytes left out]"), std::string::npos)
          << failed.text.substr(0, 200);
    }
    const std::string logged = server_->Stderr().substr(logged_before);
    EXPECT_LT(logged.size(), 12288u) << logged.substr(0, 200);
    EXPECT_NE(logged.find("bytes left out]"), std::string::npos) << logged.substr(0, 200);
  }
}

class DefaultReplyLimit : public ToolsE2ETest {};

// An endless body runs up to the default limit and is dropped there. Its
// bytes are held once while it grows, never beside a copy of themselves, so
// the server's peak grows by little more than the limit.
TEST_F(DefaultReplyLimit, EndlessBodyCostsAboutTheLimitOnce) {
  const std::string good = R"({"code":0,"msg":"ok","data":{"name":"n"}})";
  api_.Reply("GET", kUserInfoPath, Ok(good));
  ASSERT_FALSE(CallTool("get_user_info", std::nullopt).is_error);  // token and connection set up
  const std::optional<long> before_kib = server_->PeakMemoryKiB();
  ASSERT_TRUE(before_kib.has_value());

  api_.Reply("GET", kUserInfoPath, Zeros(true));
  const ToolAnswer failed = CallTool("get_user_info", std::nullopt);
  EXPECT_TRUE(failed.is_error);
  EXPECT_NE(failed.text.find("reply larger than the limit of 33554432 bytes"), std::string::npos)
      << failed.text;
  const std::optional<long> after_kib = server_->PeakMemoryKiB();
  ASSERT_TRUE(after_kib.has_value());
  const long grown_kib = *after_kib - *before_kib;
  std::printf("endless body at the default limit: peak %ld KiB, grown by %ld KiB\n", *after_kib,
              grown_kib);
  constexpr long kLimitKiB = 32 * 1024;
  EXPECT_LT(grown_kib, kLimitKiB + 8 * 1024);
}

// The open API's side crashes mid-reply: the headers and part of the body
// arrive, then a reset. The call fails on its own, the server goes on, and
// no secret shows on either stream.
TEST_F(ReplyLimitsTest, ResetMidReplyFailsTheCallAndTheNextOneWorks) {
  const std::string good = R"({"code":0,"msg":"ok","data":{"name":"n"}})";
  testsupport::FakeReply reset = Ok(good);
  reset.drop_after = 10;
  reset.reset = true;
  api_.Reply("GET", kUserInfoPath, reset);
  const ToolAnswer failed = CallTool("get_user_info", std::nullopt);
  EXPECT_TRUE(failed.is_error) << failed.line;
  // The system's words differ ("Connection reset by peer", "Connection was
  // reset"); a close without reset would read as a partial body instead.
  // wine's sockets report a reset as an orderly close, so there only the
  // partial body shows.
  const char* expected = testsupport::UnderWine() ? "partial" : "reset";
  EXPECT_NE(failed.text.find(expected), std::string::npos) << failed.text;

  api_.Reply("GET", kUserInfoPath, Ok(good));
  const ToolAnswer next = CallTool("get_user_info", std::nullopt);
  EXPECT_FALSE(next.is_error) << next.text;
  EXPECT_EQ(next.text, good);

  server_->CloseStdin();
  EXPECT_EQ(server_->Wait(), 0);
  const std::string streams =
      failed.line.dump() + next.line.dump() + server_->RemainingStdout() + server_->Stderr();
  for (const char* secret : {kSecret, kCacheKey, kToken}) {
    EXPECT_EQ(streams.find(secret), std::string::npos) << secret << " in: " << streams;
  }
}

}  // namespace
}  // namespace e2e
