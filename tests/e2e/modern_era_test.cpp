// The 2026-07-28 era over real pipes with the built binary: stateless
// requests beside the legacy handshake, and the switch that turns it off.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "e2e/process_fixture.hpp"
#include "tools/registry.hpp"

namespace {

using e2e::kBanner;
using nlohmann::json;

// Starts the built server in a fresh directory, talks to it one JSON line at a time, and checks
// how it treats requests that carry the _meta object below. Tests that expect a running server
// read the banner first, so that the next output line is an answer, and end by closing stdin and
// checking the exit code. The two tests of a refused start do neither. The string is a bare member
// to splice into params: its last brace closes _meta, and the caller's "}}" closes params and the
// request.
const std::string kMeta = R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
                          R"("io.modelcontextprotocol/clientCapabilities":{}})";

// No answer at all becomes JSON null, and the false argument turns malformed text into a discarded
// value instead of an exception, so neither case throws here.
json Answer(testsupport::ServerProcess& server, const std::string& line) {
  return json::parse(server.Call(line).value_or("null"), nullptr, false);
}

json ModernList(testsupport::ServerProcess& server) {
  return Answer(server,
                R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{)" + kMeta + "}}");
}

// The hints a catalog effect gives in the modern list.
std::string HintsOf(mcp::ToolEffect effect) {
  switch (effect) {
    case mcp::ToolEffect::kReadsOnly:
      return "reads";
    case mcp::ToolEffect::kDeletes:
      return "deletes";
    case mcp::ToolEffect::kCreates:
      return "creates";
    // With no default label, a compiler can warn when an enumerator is added but not handled. This
    // case shares its result with the fallback below, which the list test rejects for listed
    // tools.
    case mcp::ToolEffect::kUnstated:
      break;
  }
  return "unstated";
}

class ModernEra : public ::testing::Test {
 protected:
  e2e::TempDir dir_;
};

// Titles, hints and the five scalar "required" keywords are all that differ:
// every other byte of every schema is the legacy one.
TEST_F(ModernEra, ListDiffersFromTheLegacyOneOnlyInTitlesHintsAndTheMend) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"SOURCE_DIR", dir_.path()}});
  ASSERT_EQ(server->ReadLine(), kBanner);
  // No initialize comes first and no _meta is sent. The same process answers both lists, so the
  // era is chosen per request, not per connection.
  const json legacy = Answer(*server, R"({"jsonrpc":"2.0","id":0,"method":"tools/list"})");
  const json modern = ModernList(*server);
  // Fatal on a mismatch, because the loop below uses one index for both arrays.
  ASSERT_EQ(modern["result"]["tools"].size(), legacy["result"]["tools"].size());
  EXPECT_EQ(modern["result"]["tools"].size(), tools::AllRows().size());
  EXPECT_EQ(modern["result"]["resultType"], "complete");
  EXPECT_EQ(modern["result"]["cacheScope"], "public");
  EXPECT_EQ(modern["result"]["_meta"]["io.modelcontextprotocol/serverInfo"]["name"],
            "Orvane MCP Server");
  std::map<std::string, std::string> stated;
  for (const tools::ToolRow* row : tools::AllRows()) {
    stated[std::string(row->tool.name)] = HintsOf(row->tool.effect);
  }
  int mended = 0;
  // Tools are paired by position, and the name stays in both objects until the final comparison,
  // so a difference in order fails too.
  for (size_t i = 0; i < legacy["result"]["tools"].size(); ++i) {
    json old_tool = legacy["result"]["tools"][i];
    json tool = modern["result"]["tools"][i];
    EXPECT_FALSE(tool.value("title", "").empty()) << tool["name"];
    const json hints = tool["annotations"];
    EXPECT_EQ(hints["openWorldHint"], true);
    // readOnlyHint is tested first, so a read-only tool counts as "reads" whatever its
    // destructiveHint says. With readOnlyHint false, a destructiveHint of false gives "creates".
    const std::string shown = hints["readOnlyHint"] == true       ? "reads"
                              : hints["destructiveHint"] == true  ? "deletes"
                              : hints["destructiveHint"] == false ? "creates"
                                                                  : "unstated";
    // A listed name that the catalog lacks makes the map insert an empty string, which equals none
    // of the four words and so fails here.
    EXPECT_EQ(shown, stated[tool["name"].get<std::string>()]) << tool["name"];
    EXPECT_NE(shown, "unstated") << tool["name"];
    // The title is removed from the modern copy alone, so a title in the legacy list would fail
    // the comparison. Annotations are dropped from both sides, as they may differ.
    tool.erase("title");
    tool.erase("annotations");
    old_tool.erase("annotations");
    if (tool["name"] == "create_video") {
      for (auto& [name, schema] :
           old_tool["inputSchema"]["properties"]["person"]["properties"].items()) {
        // Erasing by key returns 1 if the keyword was there and 0 if not, so the sum counts real
        // removals. The modern copy is left alone and must already lack them.
        mended += static_cast<int>(schema.erase("required"));
      }
    }
    EXPECT_EQ(tool, old_tool) << tool["name"];
  }
  // Needed beside the comparison: if the legacy list lost these keywords as well, both sides would
  // still be equal, but the count would fall below five.
  EXPECT_EQ(mended, 5);
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
}

// A throw-away probe process: answered at once, and nothing left behind.
TEST_F(ModernEra, ProbeIsAnsweredWithoutSideEffects) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"SOURCE_DIR", dir_.path()}});
  // The clock starts once the process object exists, so the two seconds cover the wait for the
  // banner as well as the answer.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(server->ReadLine(), kBanner);
  const json answer = Answer(
      *server, R"({"jsonrpc":"2.0","id":"p","method":"server/discover","params":{)" + kMeta + "}}");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(answer["result"]["supportedVersions"], json::array({"2026-07-28"}));
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
  // Read after the exit, when the server can write nothing more.
  EXPECT_EQ(server->Stderr(), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "files left in " << dir_.path();
}

TEST_F(ModernEra, SwitchLegacyAnswersTheProbeAsBefore) {
  auto server =
      e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"SOURCE_DIR", dir_.path()}, {"MCP_ERAS", "legacy"}});
  ASSERT_EQ(server->ReadLine(), kBanner);
  // Compared as raw text, so member order counts too. The request carries the modern _meta, yet
  // gets the plain unknown-method error.
  EXPECT_EQ(
      server->Call(R"({"jsonrpc":"2.0","id":1,"method":"server/discover","params":{)" + kMeta +
                   "}}"),
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method server/discover not found"}})");
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
}

TEST_F(ModernEra, UnknownSwitchValueStopsTheStart) {
  auto server =
      e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"SOURCE_DIR", dir_.path()}, {"MCP_ERAS", "modern"}});
  // Stdin is still open here, so the exit must come from the refused setting and not from the end
  // of input.
  EXPECT_EQ(server->Wait(), 1);
  // Not even the banner may appear: the setting is checked before the server announces itself.
  EXPECT_EQ(server->RemainingStdout(), "");
  // One log line: its time, then what is wrong.
  const std::string err = server->Stderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("mcp.eras must be \"both\" or \"legacy\", not \"modern\"\n"),
            std::string::npos)
      << err;
}

// The same for a switch of another type than text in the file: one line that
// names it and the type it takes, not a start as if it were unset.
TEST_F(ModernEra, SwitchOfAnotherTypeStopsTheStart) {
  const std::string file = dir_.Write("config.toml", "[mcp]\neras = true\n");
  auto server =
      e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"SOURCE_DIR", dir_.path()}, {"ORVANE_CONFIG", file}});
  EXPECT_EQ(server->Wait(), 1);
  EXPECT_EQ(server->RemainingStdout(), "");
  const std::string err = server->Stderr();
  // The text sought below ends in a newline, and this allows just one, so that message also ends
  // the log.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("config file " + file +
                     ": setting mcp.eras (variable MCP_ERAS) must be a string, not a boolean "
                     "(line 2)\n"),
            std::string::npos)
      << err;
}

// An open subscription gets its completion answer when the input ends; a
// cancelled one gets nothing more.
TEST_F(ModernEra, SubscriptionsEndWithTheInput) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"SOURCE_DIR", dir_.path()}});
  ASSERT_EQ(server->ReadLine(), kBanner);
  for (const char* id : {"1", "2"}) {
    // The first line sent back for a listen request is a notification, not a result with the
    // request's id. The result comes when the subscription ends.
    const json ack =
        Answer(*server, std::string(R"({"jsonrpc":"2.0","id":)") + id +
                            R"(,"method":"subscriptions/listen","params":{)" + kMeta + "}}");
    EXPECT_EQ(ack["method"], "notifications/subscriptions/acknowledged");
  }
  // Sent with WriteLine because a notification has no answer to wait for. It cancels request 1 and
  // leaves 2 open.
  server->WriteLine(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1,)" + kMeta +
      "}}");
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
  // The whole remaining output is parsed as one document. A closing answer for the cancelled
  // request as well would make two, and the parse would fail.
  const json closing = json::parse(server->RemainingStdout(), nullptr, false);
  EXPECT_EQ(closing["id"], 2);
  EXPECT_EQ(closing["result"]["_meta"]["io.modelcontextprotocol/subscriptionId"], 2);
}

}  // namespace
