#include <chrono>
#include <cstddef>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/tools_e2e_fixture.hpp"
#include "support/portable.hpp"

namespace e2e {
namespace {

constexpr std::size_t kTextBytes = std::size_t{24} << 20;
// Tens of MiB through the pipe, the exchange and the fake take seconds under
// wine or qemu on a busy machine; this bounds memory, not time.
constexpr std::chrono::seconds kHugeCallWait{120};

struct HugeCase {
  const char* name;
  Endpoint endpoint;
  std::string arguments;     // raw JSON holding the huge text
  std::string after_params;  // members after "params"; any sends the line to the general reader
  std::size_t sent_bytes;    // of the query or the body
};

std::string Line(const HugeCase& c) {
  return R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":")" + c.endpoint.tool +
         R"(","arguments":)" + c.arguments + "}" + c.after_params + "}";
}

std::string Repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes);
  while (text.size() + piece.size() <= bytes) text += piece;
  return text;
}

std::vector<HugeCase> HugeCases() {
  const Endpoint upload{"create_upload_url", "GET", "/open/v1/common/create_upload_url"};
  const Endpoint voice{"create_customised_audio", "POST", "/open/v1/create_customised_audio"};
  const Endpoint audio{"create_audio_task", "POST", "/open/v1/create_audio_task"};
  const std::string plain(kTextBytes, 'n');
  // Three bytes of UTF-8 each, every one of them sent as %XX.
  const std::string tripled = Repeated("中", kTextBytes);
  const std::string named = R"({"service":"video","name":")";
  return {
      {"GET, plain reader", upload, named + plain + R"("})", "", kTextBytes},
      {"GET, general reader", upload, named + plain + R"("})", R"(,"extra":1)", kTextBytes},
      {"GET, text tripled in the query", upload, named + tripled + R"("})", "", 3 * tripled.size()},
      {"POST body", voice, R"({"name":")" + plain + R"("})", "", kTextBytes},
      {"POST body with a member added", audio,
       R"({"audio_man":"m","speed":1,"text":{"text":")" + plain + R"("}})", "", kTextBytes},
  };
}

// A huge argument on its way into a request: the line, the argument and what
// is sent (query or body) are each held about once, none beside copies of
// itself. Each case runs in a server of its own, since the peak never falls.
class HugeArgumentTest : public ToolsE2ETest {
 protected:
  // AddressSanitizer holds freed blocks back for a while, which would count
  // every copy freed on the way; without that hold the figures mean what they
  // mean in a normal build, its shadow memory aside.
  std::map<std::string, std::string> ExtraEnv() const override {
    if (!testsupport::kSanitized) return {};
    return {{"ASAN_OPTIONS", "quarantine_size_mb=0"}};
  }
};

TEST_F(HugeArgumentTest, PeakGrowsByLittleMoreThanTheLineAndWhatIsSent) {
  api_.Reply("POST", "/open/v1/create_customised_audio", Ok(R"({"code":0,"msg":"ok","data":"v"})"));
  api_.Reply("POST", "/open/v1/create_audio_task",
             Ok(R"({"code":0,"msg":"ok","data":{"task_id":"t"}})"));
  api_.Reply("GET", "/open/v1/common/create_upload_url", Ok(R"({"code":0,"msg":"ok"})"));
  for (const HugeCase& c : HugeCases()) {
    SCOPED_TRACE(c.name);
    StartServer();
    // Token, connection and handle set up by a small call of the same tool.
    ASSERT_TRUE(CallTool(c.endpoint.tool, "{}").line.contains("result"));
    const std::optional<long> before_kib = server_->PeakMemoryKiB();
    if (!before_kib) GTEST_SKIP() << "no figure of the server's peak memory here";
    api_.ClearRequests();

    const std::string line = Line(c);
    server_->WriteLine(line);
    const std::optional<std::string> answer = server_->ReadLine(kHugeCallWait);
    ASSERT_TRUE(answer.has_value()) << server_->Stderr().substr(0, 500);
    EXPECT_NE(answer->find(R"("id":2,"result")"), std::string::npos) << answer->substr(0, 300);
    if (c.endpoint.method == "POST") {
      const std::vector<testsupport::RecordedRequest> sent = api_.RequestsTo(c.endpoint.path);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_GE(sent.front().body.size(), c.sent_bytes);
    }
    const std::optional<long> after_kib = server_->PeakMemoryKiB();
    ASSERT_TRUE(after_kib.has_value());
    const long grown_kib = *after_kib - *before_kib;
    const auto line_kib = static_cast<long>(line.size() / 1024);
    const auto sent_kib = static_cast<long>(c.sent_bytes / 1024);
    std::printf("%s: line %ld KiB, sent %ld KiB, peak grown by %ld KiB (%.1f lines)\n", c.name,
                line_kib, sent_kib, grown_kib, static_cast<double>(grown_kib) / line_kib);
    // Once each is the line (or the argument read from it) and what is sent;
    // one more line's worth leaves room for the allocator and the reading.
    EXPECT_LT(grown_kib, 2 * line_kib + sent_kib);
  }
}

// A long line is handed over whole to be freed early; the lines sent before
// and behind it in the same write must still be answered, each once, in order.
TEST_F(HugeArgumentTest, LinesAroundLongOnesAreAnsweredInOrder) {
  const std::string text(200 * 1024, 'x');
  std::string bytes;
  for (int id = 1; id <= 5; ++id) {
    const std::string head = R"({"jsonrpc":"2.0","id":)" + std::to_string(id);
    bytes += id % 2 == 1
                 ? head + R"(,"method":"ping"})"
                 : head + R"(,"method":"tools/call","params":{"name":"nope","arguments":{"x":")" +
                       text + R"("}}})";
    bytes += '\n';
  }
  server_->Write(bytes);
  for (int id = 1; id <= 5; ++id) {
    const std::optional<std::string> answer = server_->ReadLine();
    ASSERT_TRUE(answer.has_value()) << id;
    const nlohmann::json line = nlohmann::json::parse(*answer);
    EXPECT_EQ(line["id"], id) << *answer;
    EXPECT_EQ(line.contains("error"), id % 2 == 0) << *answer;
  }
}

}  // namespace
}  // namespace e2e
