// The MCP conversation over real pipes with the built server binaries.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "e2e/process_fixture.hpp"
#include "tools/registry.hpp"

namespace {

using e2e::kBanner;
using nlohmann::json;

// Runs the built servers as child processes and compares their answers, mostly byte for byte, with
// the expected JSON lines. The tests cover the handshake, error answers, paging, throwing
// handlers, argument passing and very large input. Answers are matched to requests by their order
// on the wire, so the banner must be read first, and a stray or missing line would shift what
// follows. Several tests therefore end with a ping, which shows that the same process is still in
// step. The encoder below builds the paging cursors, which are tool names in Base64.
std::string Base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t n = std::min<size_t>(3, bytes.size() - i);
    unsigned group = 0;
    for (size_t k = 0; k < 3; ++k) {
      // The shift happens even when a byte is missing, so the group is 24 bits wide with zeros at
      // the end. The cast keeps bytes from 0x80 up from being sign-extended over the earlier ones.
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    // n input bytes give n + 1 letters, and the rest is padding. For the single byte "a" the group
    // is 0x610000, the indexes are 24 and 16, and the result is "YQ==".
    for (size_t k = 0; k < 4; ++k)
      out.push_back(k <= n ? alphabet[(group >> (18 - 6 * k)) & 63] : '=');
  }
  return out;
}

class Protocol : public ::testing::Test {
 protected:
  // The test tools binary carries the real assembly plus throwing, sleeping
  // and echoing tools.
  std::unique_ptr<testsupport::ServerProcess> StartTestTools() {
    // Puts a sealed, unexpired token in the directory before the start, so tool calls reach their
    // handlers without a token request.
    std::map<std::string, std::string> env = e2e::ValidTokenEnv(dir_);
    env["APP_ID"] = " app id ";
    auto server = e2e::Spawn(ORVANE_MCP_TESTTOOLS_BINARY, dir_, env);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(server->ReadLine(), kBanner);
    return server;
  }

  e2e::TempDir dir_;
};

TEST_F(Protocol, BannerComesFirstThenInitialize) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_);
  ASSERT_EQ(server->ReadLine(), kBanner);
  // Tools are declared once the first is added; a build without the catalog has none.
  std::string tools = tools::AllRows().empty() ? "" : R"(,"tools":{})";
  // The client asks for 2025-03-26 and is answered with 2024-11-05: the server states its own
  // version instead of echoing the request or failing.
  EXPECT_EQ(
      server->Call(
          R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"t","version":"0"}}})"),
      R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2024-11-05","capabilities":{"logging":{},"resources":{"subscribe":true,"listChanged":true})" +
          tools + R"(},"serverInfo":{"name":"Orvane MCP Server","version":"1.0.0"}}})");
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
}

TEST_F(Protocol, ErrorRowsAndTheLinesAfterThem) {
  auto server = StartTestTools();
  struct Row {
    std::string line;
    std::string answer;
  };
  // Lines that fail to parse are answered with a null id even where the text contains one, as with
  // the invalid UTF-8 byte and the trailing NUL. A batch array is valid JSON but gets its own
  // message. Once the id has been read it is kept, as with 7 under the wrong version. The bad
  // cursor "no t" has its space at index 2, hence "input byte 2". The last row shows that a
  // carriage return at the end of a line is accepted.
  const std::vector<Row> rows = {
      {"", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xe9\"}",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})") + '\0',
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Failed to parse message"}})"},
      {R"({"jsonrpc":"1.0","id":7,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":7,"error":{"code":-32600,"message":"Invalid JSON-RPC version"}})"},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized","params":1})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Failed to parse notification"}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo"}})",
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"tool 'echo' not found: tool not found"}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"cursor":"no t"}})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"illegal base64 character at input byte 2"}})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"resources/read","params":{"uri":"x:y"}})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32002,"message":"handler not found for resource URI 'x:y': resource not found"}})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"prompts/list"})",
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"prompts not supported"}})"},
      {R"({"jsonrpc":"2.0","id":"six","method":"sampling/createMessage"})",
       R"({"jsonrpc":"2.0","id":"six","error":{"code":-32601,"message":"Method sampling/createMessage not found"}})"},
      {R"({"jsonrpc":"2.0","id":8,"method":"logging/setLevel","params":{"level":"loud"}})",
       R"({"jsonrpc":"2.0","id":8,"error":{"code":-32602,"message":"invalid logging level \"loud\": expected one of debug, info, notice, warning, error, critical, alert, emergency"}})"},
      {R"({"jsonrpc":"2.0","id":9,"method":"logging/setLevel","params":{"level":"debug"}})"
       "\r",
       R"({"jsonrpc":"2.0","id":9,"result":{}})"},
  };
  // One process takes the rows in order, so an error that upset the reading of later lines would
  // show in the next row.
  for (const Row& row : rows) EXPECT_EQ(server->Call(row.line), row.answer) << row.line;

  // Lines without an answer: the next answer on the wire belongs to the ping.
  server->WriteLine(R"({"jsonrpc":"2.0","id":null,"method":"ping"})");
  server->WriteLine(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  server->WriteLine(R"({"jsonrpc":"2.0","id":10,"result":{}})");
  // Had one of the three lines above been answered, that answer would be read here in place of the
  // one with id 11.
  EXPECT_EQ(server->Call(R"({"jsonrpc":"2.0","id":11,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":11,"result":{}})");
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(server->RemainingStdout(), "");
  EXPECT_EQ(server->Stderr(), "");
}

TEST_F(Protocol, ToolsListPagesByBase64Cursor) {
  auto server = StartTestTools();
  // Returns the names listed after the given cursor. With nullopt the member is left out entirely,
  // which asks for the list from its start.
  auto names_after = [&](const std::optional<std::string>& cursor) {
    json params = json::object();
    if (cursor) params["cursor"] = Base64(*cursor);
    json request = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}, {"params", params}};
    json answer = json::parse(server->Call(request.dump()).value_or("null"));
    std::vector<std::string> names;
    for (const json& tool : answer["result"]["tools"]) names.push_back(tool["name"]);
    // No next cursor means the rest of the list came in one page, so the names returned are the
    // complete remainder.
    EXPECT_FALSE(answer["result"].contains("nextCursor"));
    return names;
  };

  std::vector<std::string> all = names_after(std::nullopt);
  // The five extra tools are the ones named in the loop below.
  EXPECT_EQ(all.size(), tools::AllRows().size() + 5);
  // Looks for a neighbouring pair whose left name is greater than or equal to the right one.
  // Finding none rules out duplicates as well as disorder.
  EXPECT_TRUE(std::adjacent_find(all.begin(), all.end(), std::greater_equal<>()) == all.end())
      << "not strictly ascending";
  for (const char* name :
       {"test_echo", "test_panic", "test_panic_unknown", "test_sleep", "test_long"}) {
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
  }
  for (size_t i = 0; i < all.size(); ++i) {
    // The cursor's own tool is excluded. For the last name the expected vector is empty, so a
    // cursor at the end gives an empty page, not an error.
    EXPECT_EQ(names_after(all[i]), std::vector<std::string>(all.begin() + i + 1, all.end()))
        << "after " << all[i];
  }
  // A cursor that names no tool still splits the list at its place.
  std::vector<std::string> after_gap;
  std::copy_if(all.begin(), all.end(), std::back_inserter(after_gap),
               [](const std::string& name) { return name > "test_panic_"; });
  // "test_panic_" sorts after its prefix "test_panic" and before "test_panic_unknown", so the page
  // must begin with the latter.
  EXPECT_EQ(names_after("test_panic_"), after_gap);
  EXPECT_EQ(after_gap.front(), "test_panic_unknown");
}

TEST_F(Protocol, ThrowingHandlersAreRecovered) {
  auto server = StartTestTools();
  EXPECT_EQ(
      server->Call(
          R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"test_panic"}})"),
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"panic recovered in test_panic tool handler: boom"}})");
  EXPECT_EQ(
      server->Call(
          R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"test_panic_unknown","arguments":{}}})"),
      R"({"jsonrpc":"2.0","id":2,"error":{"code":-32603,"message":"panic recovered in test_panic_unknown tool handler: unknown exception"}})");
  // Answered by the same process, so neither exception ended it or left a second line behind.
  EXPECT_EQ(server->Call(R"({"jsonrpc":"2.0","id":3,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":3,"result":{}})");
}

TEST_F(Protocol, HandlerSeesDoublesAndTheCallContext) {
  auto server = StartTestTools();
  std::optional<std::string> answer = server->Call(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"test_echo","arguments":{"n":480,"list":[1,2.5]}}})");
  ASSERT_TRUE(answer.has_value());
  // The integers 480 and 1 come back as 480.0 and 1.0, since the handler gets its numbers as
  // doubles. The inner dump makes the echoed text, and the outer one quotes and escapes it as a
  // JSON string. The token "tok" is the one sealed into the cache file by the fixture.
  EXPECT_EQ(*answer, R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":)" +
                         json(json{{"access_token", "tok"},
                                   {"arguments", {{"list", {1.0, 2.5}}, {"n", 480.0}}}}
                                  .dump())
                             .dump() +
                         "}]}}");
}

TEST_F(Protocol, NonBlockingStdoutStillCarriesWholeAnswers) {
  // Built directly because Spawn has no parameter for the fourth option, which makes the server's
  // stdout non-blocking.
  testsupport::ServerProcess server({ORVANE_MCP_BINARY, {}, dir_.path(), true});
  ASSERT_EQ(server.ReadLine(), kBanner);
  // An answer far larger than a pipe holds, so the writer meets a full pipe.
  const std::string id = "\"" + std::string(1 << 20, 'i') + "\"";
  // The id is 1,048,576 letters long and must be echoed in full. A writer that gave up on a short
  // write or a full pipe would cut the line.
  EXPECT_EQ(server.Call(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":{}})");
  server.CloseStdin();
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_EQ(server.Stderr(), "");
}

TEST_F(Protocol, HugeAndDeepLinesDoNotHurtTheServer) {
  auto server = StartTestTools();
  // 10 << 20 is 10,485,760 bytes, used first in a field that the ping's answer does not repeat and
  // then in an argument that is echoed.
  std::string padding(10 << 20, 'x');
  EXPECT_EQ(server->Call(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"_meta":{"pad":")" +
                         padding + R"("}}})"),
            R"({"jsonrpc":"2.0","id":1,"result":{}})");

  // A 10 MiB argument travels all the way to a handler and back.
  std::optional<std::string> echoed = server->Call(
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"test_echo","arguments":{"pad":")" +
      padding + R"("}}})");
  ASSERT_TRUE(echoed.has_value());
  json answer = json::parse(*echoed, nullptr, false);
  // Shows just the first 300 characters on failure, to keep megabytes of padding out of the test
  // log.
  ASSERT_TRUE(answer.contains("result")) << echoed->substr(0, 300);
  // A second parse is needed because the echoed arguments are JSON text held inside a JSON string.
  json seen = json::parse(answer["result"]["content"][0]["text"].get<std::string>());
  EXPECT_EQ(seen["arguments"]["pad"], padding);

  const std::string parse_error =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})";
  EXPECT_EQ(server->Call(std::string(200000, '[')), parse_error);
  // These brackets balance, unlike those in the line before, so it is the depth of 100,000 that is
  // refused. A parser that recursed once per bracket could run out of stack here.
  EXPECT_EQ(server->Call(std::string(100000, '[') + std::string(100000, ']')), parse_error);
  EXPECT_EQ(server->Call(R"({"jsonrpc":"2.0","id":3,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":3,"result":{}})");
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
}

}  // namespace
