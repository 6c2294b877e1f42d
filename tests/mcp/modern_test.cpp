// The 2026-07-28 era beside the legacy one: a request carrying the modern
// per-request _meta is served statelessly, everything else as before.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mcp/answer_lines.hpp"
#include "mcp/server.hpp"

namespace {

using mcp::CallToolResult;
using mcp::Json;
using mcp::ToolResponse;
using namespace mcplines;  // Err, Ok, Req

// The expected and sent lines of these tests are glued from shared JSON fragments, and answers are
// mostly compared byte for byte, so member order and spacing count. This fragment is the smallest
// _meta that makes a valid modern request: a version and a capabilities object, which may be
// empty. It is a bare member, so the caller supplies the outer braces.
const std::string kMeta = R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
                          R"("io.modelcontextprotocol/clientCapabilities":{}})";
// The members that end a modern result. It has no comma before it and leaves the result object
// open, so a case writes its own members, a comma, this, then the closing brace. Name and version
// must match what TestServer passes to the server.
const std::string kTail =
    R"("resultType":"complete","_meta":{"io.modelcontextprotocol/serverInfo":)"
    R"({"name":"Test Server","version":"9.9.9"}})";

// Params with the modern _meta and `members` (without braces) beside it.
std::string Modern(const std::string& members = "") {
  // An empty members must not leave a comma behind: Modern() gives {"_meta":{...}}, while
  // "name":"read" gives {"name":"read","_meta":{...}}.
  std::string params = "{";
  if (!members.empty()) params += members + ",";
  return params + kMeta + "}";
}

// A new server with three tools that end in three different ways: a plain result, a result marked
// as an error, and a failed call. Resources and logging are switched on so that the tests can show
// the legacy era offering them and the modern era leaving them out.
mcp::Server TestServer(bool modern_era = true) {
  mcp::Server server("Test Server", "9.9.9",
                     {mcp::WithResourceCapabilities(true, true), mcp::WithLogging(),
                      mcp::WithRecovery(), mcp::WithModernEra(modern_era)});
  // The one tool with a description, a title and a read-only effect; all three show in its modern
  // listing, while the legacy answer must hold neither title nor readOnlyHint.
  mcp::Tool read{"read", "Reads."};
  read.title = "Read";
  read.effect = mcp::ToolEffect::kReadsOnly;
  server.AddTool(read, [](auto&, auto&) { return ToolResponse::Ok(CallToolResult::Text("r")); });
  // It has no description, so its listing has no such member. The deleting effect becomes
  // destructiveHint true and readOnlyHint false.
  mcp::Tool remove{"remove"};
  remove.effect = mcp::ToolEffect::kDeletes;
  // Ok around an Error result means the call itself worked: the client gets a result with isError
  // true, not a JSON-RPC error.
  server.AddTool(remove,
                 [](auto&, auto&) { return ToolResponse::Ok(CallToolResult::Error("refused")); });
  // Fail, by contrast, becomes a JSON-RPC error with code -32603 and this text. With no effect
  // set, the listing carries openWorldHint alone.
  server.AddTool(mcp::Tool{"fail"}, [](auto&, auto&) { return ToolResponse::Fail("went wrong"); });
  return server;
}

// One line sent and the whole answer expected. The name becomes part of the test's name, so it
// must be unique within its suite and use only letters, digits and underscores.
struct ModernCase {
  const char* name;
  std::string line;
  // Has the type HandleLine returns, so the comparison tells silence (nullopt) from an answer with
  // the wrong text.
  std::optional<std::string> answer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModernCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ModernCase& c, std::ostream* os) {
  *os << c.name;
}

// Carries no state of its own; both suites below feed their cases to the one test body.
class ModernLines : public ::testing::TestWithParam<ModernCase> {};

// Each case gets a new server, so no case depends on what an earlier one sent.
TEST_P(ModernLines, AnswerExactly) {
  mcp::Server server = TestServer();
  EXPECT_EQ(server.HandleLine(GetParam().line), GetParam().answer) << GetParam().line;
}

// Members stand in alphabetical order, as the server writes them. A tool without parameters still
// gets an object schema with empty properties.
const std::string kReadModern =
    R"({"annotations":{"openWorldHint":true,"readOnlyHint":true},"description":"Reads.",)"
    R"("inputSchema":{"properties":{},"type":"object"},"name":"read","title":"Read"})";
// Has neither description nor title because the tool sets none: unset texts are left out, not sent
// empty.
const std::string kRemoveModern =
    R"({"annotations":{"destructiveHint":true,"openWorldHint":true,"readOnlyHint":false},)"
    R"("inputSchema":{"properties":{},"type":"object"},"name":"remove"})";
// Registered last but listed first: the list goes by name (fail, read, remove), not by the order
// of AddTool.
const std::string kFailModern = R"({"annotations":{"openWorldHint":true},)"
                                R"("inputSchema":{"properties":{},"type":"object"},"name":"fail"})";
// Follows the closing bracket of the tools array, hence the leading comma, and closes the result
// too. The ttlMs of 3600000 is one hour. It is built from kTail, which must therefore be defined
// above it.
const std::string kListTail = R"(,"ttlMs":3600000,"cacheScope":"public",)" + kTail + "}";

// Valid modern requests, one for each method or outcome. A cursor past the last tool gives an
// empty list, not an error. An unknown tool is the caller's mistake (-32602), a failing one the
// server's (-32603). logging/setLevel and resources/list are not found even though TestServer
// switches both features on.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModernLines,
    ::testing::Values(
        ModernCase{"tools_list", Req("2", "tools/list", Modern()),
                   Ok("2", R"({"tools":[)" + kFailModern + "," + kReadModern + "," + kRemoveModern +
                               "]" + kListTail)},
        ModernCase{"tools_list_after_cursor",
                   Req("2", "tools/list", Modern(R"("cursor":"cmVhZA==")")),
                   Ok("2", R"({"tools":[)" + kRemoveModern + "]" + kListTail)},
        ModernCase{"tools_list_past_end", Req("2", "tools/list", Modern(R"("cursor":"eg==")")),
                   Ok("2", R"({"tools":[])" + kListTail)},
        ModernCase{"call", Req("3", "tools/call", Modern(R"("name":"read","arguments":{})")),
                   Ok("3", R"({"content":[{"type":"text","text":"r"}],)" + kTail + "}")},
        ModernCase{"call_refused", Req("3", "tools/call", Modern(R"("name":"remove")")),
                   Ok("3", R"({"content":[{"type":"text","text":"refused"}],"isError":true,)" +
                               kTail + "}")},
        ModernCase{"call_unknown_tool", Req("3", "tools/call", Modern(R"("name":"nope")")),
                   Err("3", -32602, "tool 'nope' not found: tool not found")},
        ModernCase{"call_fails", Req("3", "tools/call", Modern(R"("name":"fail")")),
                   Err("3", -32603, "went wrong")},
        // Misfit params are invalid params in this era, not an invalid request.
        ModernCase{"call_name_not_text", Req("3", "tools/call", Modern(R"("name":1)")),
                   Err("3", -32602,
                       "unparsable tools/call request: params.name: expected string, got number")},
        ModernCase{"ping_removed", Req("4", "ping", Modern()),
                   Err("4", -32601, "Method ping not found")},
        ModernCase{"set_level_removed", Req("4", "logging/setLevel", Modern(R"("level":"info")")),
                   Err("4", -32601, "Method logging/setLevel not found")},
        ModernCase{"resources_absent", Req("4", "resources/list", Modern()),
                   Err("4", -32601, "Method resources/list not found")},
        ModernCase{"prompts_absent", Req("4", "prompts/list", Modern()),
                   Err("4", -32601, "Method prompts/list not found")},
        ModernCase{"unknown", Req("4", "tasks/get", Modern()),
                   Err("4", -32601, "Method tasks/get not found")}),
    [](const auto& info) { return info.param.name; });

// The per-request _meta is checked before the method is looked at.
INSTANTIATE_TEST_SUITE_P(
    Validation, ModernLines,
    ::testing::Values(
        ModernCase{
            "unsupported_version",
            Req("5", "tools/list",
                R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2027-01-01",)"
                R"("io.modelcontextprotocol/clientCapabilities":{}}})"),
            R"({"jsonrpc":"2.0","id":5,"error":{"code":-32022,"message":"Unsupported protocol version",)"
            R"("data":{"supported":["2026-07-28"],"requested":"2027-01-01"}}})"},
        ModernCase{"version_not_text",
                   Req("5", "server/discover",
                       R"({"_meta":{"io.modelcontextprotocol/protocolVersion":20260728,)"
                       R"("io.modelcontextprotocol/clientCapabilities":{}}})"),
                   Err("5", -32602,
                       "invalid _meta: io.modelcontextprotocol/protocolVersion must be a string")},
        ModernCase{"capabilities_missing",
                   Req("5", "server/discover",
                       R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}})"),
                   Err("5", -32602,
                       "missing _meta field io.modelcontextprotocol/clientCapabilities: expected "
                       "an object")},
        ModernCase{"client_info_not_object",
                   Req("5", "tools/list",
                       R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
                       R"("io.modelcontextprotocol/clientCapabilities":{},)"
                       R"("io.modelcontextprotocol/clientInfo":"me"}})"),
                   Err("5", -32602,
                       "invalid _meta: io.modelcontextprotocol/clientInfo must be an object")},
        ModernCase{"log_level_unknown",
                   Req("5", "tools/list",
                       R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
                       R"("io.modelcontextprotocol/clientCapabilities":{},)"
                       R"("io.modelcontextprotocol/logLevel":"loud"}})"),
                   Err("5", -32602,
                       "invalid _meta: io.modelcontextprotocol/logLevel must be one of debug, "
                       "info, notice, warning, error, critical, alert, emergency")},
        // Any request key of the era makes a request modern; the version is required.
        ModernCase{"version_missing",
                   Req("5", "server/discover",
                       R"({"_meta":{"io.modelcontextprotocol/clientCapabilities":{},)"
                       R"("io.modelcontextprotocol/clientInfo":{"name":"c","version":"1"}}})"),
                   Err("5", -32602,
                       "missing _meta field io.modelcontextprotocol/protocolVersion: expected a "
                       "string")},
        ModernCase{"client_info_alone",
                   Req("5", "tools/list",
                       R"({"_meta":{"io.modelcontextprotocol/clientInfo":{"name":"c"}}})"),
                   Err("5", -32602,
                       "missing _meta field io.modelcontextprotocol/protocolVersion: expected a "
                       "string")},
        ModernCase{"log_level_alone",
                   Req("5", "tools/call",
                       R"({"name":"read","_meta":{"io.modelcontextprotocol/logLevel":"info"}})"),
                   Err("5", -32602,
                       "missing _meta field io.modelcontextprotocol/protocolVersion: expected a "
                       "string")},
        // Keys that are no request key of the era leave a request legacy.
        ModernCase{"other_keys_stay_legacy",
                   Req("5", "tools/call",
                       R"({"name":"read","_meta":{"progressToken":1,)"
                       R"("io.modelcontextprotocol/related-task":{"taskId":"t"},)"
                       R"("io.modelcontextprotocol/subscriptionId":2}})"),
                   Ok("5", R"({"content":[{"type":"text","text":"r"}]})")},
        ModernCase{"discover_without_meta_stays_legacy", Req("5", "server/discover", "{}"),
                   Err("5", -32601, "Method server/discover not found")},
        ModernCase{"fraction_id", Req("1.5", "tools/list", Modern()),
                   Err("1.5", -32600, "invalid request: the id must be a string or an integer")},
        ModernCase{
            "object_id", Req(R"({"a":1})", "tools/list", Modern()),
            Err(R"({"a":1})", -32600, "invalid request: the id must be a string or an integer")},
        // initialize is the legacy era's, whatever its _meta says.
        ModernCase{"initialize_stays_legacy", Req("6", "initialize", Modern()),
                   Ok("6", R"({"protocolVersion":"2024-11-05","capabilities":{"logging":{},)"
                           R"("resources":{"subscribe":true,"listChanged":true},"tools":{}},)"
                           R"("serverInfo":{"name":"Test Server","version":"9.9.9"}})")}),
    [](const auto& info) { return info.param.name; });

// Parsed and checked member by member, since the wording of the instructions is left open; just
// their being text is required.
TEST(ModernEra, DiscoverNamesTheServerItsVersionAndHowToUseIt) {
  mcp::Server server = TestServer();
  // Req takes the id as raw JSON, so a string id brings its own quotes. It must come back as a
  // string.
  const std::optional<std::string> line =
      server.HandleLine(Req("\"d-1\"", "server/discover", Modern()));
  // Stops the test here when there is no answer, because the next line dereferences it.
  ASSERT_TRUE(line.has_value());
  const Json answer = Json::parse(*line);
  EXPECT_EQ(answer["id"], "d-1");
  const Json& result = answer["result"];
  EXPECT_EQ(result["resultType"], "complete");
  EXPECT_EQ(result["supportedVersions"], Json::array({"2026-07-28"}));
  // Tools alone, although this server also has resources and logging, which the legacy initialize
  // answer does announce.
  EXPECT_EQ(result["capabilities"], Json::parse(R"({"tools":{}})"));
  EXPECT_EQ(result["_meta"]["io.modelcontextprotocol/serverInfo"],
            Json::parse(R"({"name":"Test Server","version":"9.9.9"})"));
  EXPECT_TRUE(result["instructions"].is_string());
  // Any positive lifetime will do here; the exact value is pinned by the list cases.
  EXPECT_GT(result["ttlMs"].get<long>(), 0);
  EXPECT_EQ(result["cacheScope"], "public");
}

// Hosts probe, give up, then send initialize on the same pipe; and a legacy
// host's requests never get a modern member.
TEST(ModernEra, BothErasOnOnePipe) {
  // One server for the whole test, since the point is that requests of one era leave no mark on
  // those of the other.
  mcp::Server server = TestServer();
  ASSERT_TRUE(server.HandleLine(Req("1", "server/discover", Modern())).has_value());
  // Empty params carry no _meta, so this is a legacy handshake, and the earlier modern probe must
  // not change the version it answers with.
  const std::optional<std::string> init = server.HandleLine(Req("2", "initialize", "{}"));
  ASSERT_TRUE(init.has_value());
  EXPECT_NE(init->find("2024-11-05"), std::string::npos);
  // These follow the handshake without _meta. The tool read has a title and a read-only effect, so
  // a modern member leaking into the legacy list would show.
  for (const std::string& line :
       {Req("3", "tools/list"), Req("4", "tools/call", R"({"name":"read"})"), Req("5", "ping")}) {
    const std::optional<std::string> answer = server.HandleLine(line);
    ASSERT_TRUE(answer.has_value());
    for (const char* modern : {"resultType", "ttlMs", "title", "readOnlyHint", "serverInfo"}) {
      // Searches the raw text, so a modern member is caught at whatever depth it is nested.
      EXPECT_EQ(answer->find(modern), std::string::npos) << modern << " in " << *answer;
    }
  }
  // The era is chosen for each request: after initialize and three legacy requests, one with the
  // modern _meta still gets the modern tail.
  EXPECT_EQ(server.HandleLine(Req("6", "tools/call", Modern(R"("name":"read")"))),
            Ok("6", R"({"content":[{"type":"text","text":"r"}],)" + kTail + "}"));
}

TEST(ModernEra, SwitchedOffEveryLineIsServedAsLegacy) {
  // With the era off, the _meta that selects it elsewhere must have no effect.
  mcp::Server server = TestServer(/*modern_era=*/false);
  EXPECT_EQ(server.HandleLine(Req("1", "server/discover", Modern())),
            Err("1", -32601, "Method server/discover not found"));
  // The same line gets "Method ping not found" when the era is on, so the answer {} proves the
  // legacy path.
  EXPECT_EQ(server.HandleLine(Req("2", "ping", Modern())), Ok("2", "{}"));
  EXPECT_EQ(server.HandleLine(Req("3", "tools/call", Modern(R"("name":"read")"))),
            Ok("3", R"({"content":[{"type":"text","text":"r"}]})"));
  // This _meta lacks the version. With the era on that is error -32602; here it is not even
  // checked, and the method is simply unknown.
  EXPECT_EQ(
      server.HandleLine(Req("4", "server/discover",
                            R"({"_meta":{"io.modelcontextprotocol/clientCapabilities":{}}})")),
      Err("4", -32601, "Method server/discover not found"));
}

// Nothing ever changes here, so a subscription is acknowledged with no
// notification types; a cancelled one ends in silence, an open one gets its
// completion answer when the input ends.
TEST(ModernEra, SubscriptionsAreAcknowledgedAndClosed) {
  mcp::Server server = TestServer();
  // The percent sign marks where the subscription id goes; it must be the only one in the text,
  // because ack_for replaces the first it finds.
  const std::string ack =
      R"({"jsonrpc":"2.0","method":"notifications/subscriptions/acknowledged","params":)"
      R"({"_meta":{"io.modelcontextprotocol/subscriptionId":%},"notifications":{}}})";
  // Takes the id as raw JSON, like Req: 7 stays a number, and "s" keeps its quotes. It works on a
  // copy, so the pattern can be used again.
  auto ack_for = [&ack](const std::string& id) {
    std::string line = ack;
    return line.replace(line.find('%'), 1, id);
  };
  // The client asks for toolsListChanged, yet the acknowledgement lists no types. The
  // subscription's id is the id of the request that opened it.
  EXPECT_EQ(server.HandleLine(Req("7", "subscriptions/listen",
                                  Modern(R"("notifications":{"toolsListChanged":true})"))),
            ack_for("7"));
  // The notifications member may be missing altogether; the subscription opens all the same.
  EXPECT_EQ(server.HandleLine(Req("\"s\"", "subscriptions/listen", Modern())), ack_for("\"s\""));
  // A wrong type is refused, and the refusal must leave nothing open: id 8 does not turn up in
  // Closing below.
  EXPECT_EQ(server.HandleLine(Req("8", "subscriptions/listen", Modern(R"("notifications":[])"))),
            Err("8", -32602,
                "unparsable subscriptions/listen request: params.notifications: expected object, "
                "got array"));
  // A notification gets no answer, hence nullopt. It needs no modern _meta to end subscription 7.
  EXPECT_EQ(server.HandleLine(
                R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7}})"),
            std::nullopt);
  // An ordinary request between the others is answered as usual and must not count as a
  // subscription.
  EXPECT_EQ(server.HandleLine(Req("9", "tools/list", Modern(R"("cursor":"eg==")"))).has_value(),
            true);
  // Of the ids used, 7 was cancelled, 8 refused and 9 was a plain request, so "s" alone is still
  // open and gets a completion answer.
  EXPECT_EQ(
      server.Closing(),
      std::vector<std::string>{Ok(
          R"("s")",
          R"({"resultType":"complete","_meta":{"io.modelcontextprotocol/subscriptionId":"s",)"
          R"("io.modelcontextprotocol/serverInfo":{"name":"Test Server","version":"9.9.9"}}})")});
  // Closing also empties the set: a second call must not complete the same subscription twice.
  EXPECT_TRUE(server.Closing().empty());
}

// Each open subscription is held until it is cancelled or the input ends, so
// their number is bounded; past the bound a new one is refused with an
// error and takes nothing, and a cancelled one makes room again.
TEST(ModernEra, OpenSubscriptionsAreBounded) {
  // The error texts below spell out 1024 as well, so a change of the bound has to be made in both.
  constexpr int kBound = 1024;
  mcp::Server server = TestServer();
  // The number serves as request id and subscription id at once, so every call that is meant to
  // open one needs a new number.
  auto listen = [&server](int id) {
    return server.HandleLine(Req(std::to_string(id), "subscriptions/listen", Modern()));
  };
  // Fills the table exactly: ids 1 to 1024 must all be accepted, the last one included.
  for (int id = 1; id <= kBound; ++id) {
    const std::optional<std::string> ack = listen(id);
    // ASSERT rather than EXPECT, so that a wrong bound stops the test at the first refusal instead
    // of reporting hundreds.
    ASSERT_TRUE(ack.has_value());
    ASSERT_NE(ack->find("notifications/subscriptions/acknowledged"), std::string::npos) << *ack;
  }
  const std::string refused =
      Err(std::to_string(kBound + 1), -32603,
          "too many open subscriptions: at most 1024; cancel one before opening another");
  // Id 1025 is one too many. Sending it twice shows that the first refusal neither stored the id
  // nor freed a place.
  EXPECT_EQ(listen(kBound + 1), refused);
  EXPECT_EQ(listen(kBound + 1), refused);
  // Ends subscription 5 without an answer, which leaves 1023 open and room for one more.
  EXPECT_EQ(server.HandleLine(
                R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":5}})"),
            std::nullopt);
  // Id 1026 takes the freed place, bringing the count back to 1024.
  const std::optional<std::string> again = listen(kBound + 2);
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->find("acknowledged"), std::string::npos) << *again;
  // One cancellation frees one place, so 1027 is refused again.
  EXPECT_EQ(listen(kBound + 3), Err(std::to_string(kBound + 3), -32603,
                                    "too many open subscriptions: at most 1024; cancel one "
                                    "before opening another"));
  // Ordinary requests go on being served.
  EXPECT_EQ(server.HandleLine(Req("9", "tools/call", Modern(R"("name":"read")"))),
            Ok("9", R"({"content":[{"type":"text","text":"r"}],)" + kTail + "}"));
  // 1024 opened, less one cancelled, plus one opened again makes 1024. The refused ids get no
  // completion, and the tool call that reused id 9 has not closed subscription 9.
  EXPECT_EQ(server.Closing().size(), static_cast<std::size_t>(kBound));
}

// A scalar property schema with "required" inside makes strict validators
// refuse the whole list; the modern form drops exactly those keywords.
TEST(ModernEra, ListDropsRequiredInsideScalarSchemasOnly) {
  // Three properties with a required list inside: a number that also has a default, a string, and
  // an object. For the object the keyword is meaningful, as it names the member k.
  static constexpr mcp::Param kParams[] = {mcp::Object("person").Properties(
      R"("h":{"default":1,"required":["h"],"type":"number"},)"
      R"("id":{"required":["id"],"type":"string"},)"
      R"("o":{"properties":{"k":{"type":"string"}},"required":["k"],"type":"object"})")};
  const mcp::Tool tool{"t", "", kParams};
  // Both forms come from the same tool, so a difference between them is due to the era alone.
  const std::string legacy = tool.Listed(mcp::Era::kLegacy);
  const std::string modern = tool.Listed(mcp::Era::kModern);
  // The legacy form keeps the misplaced keyword in both scalars; that era's output is to stay as
  // it is.
  EXPECT_NE(legacy.find(R"("required":["h"])"), std::string::npos);
  EXPECT_NE(legacy.find(R"("required":["id"])"), std::string::npos);
  // Searched as one unbroken piece, so all three properties are checked together: h loses required
  // but keeps its default, id is left with its type, and o is unchanged.
  EXPECT_NE(
      modern.find(R"("h":{"default":1,"type":"number"},"id":{"type":"string"},)"
                  R"("o":{"properties":{"k":{"type":"string"}},"required":["k"],"type":"object"})"),
      std::string::npos)
      << modern;
}

}  // namespace
