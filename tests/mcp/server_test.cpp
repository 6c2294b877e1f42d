/*
 * Sends raw JSON-RPC lines to mcp::Server and checks the text it answers with. The bulk of the
 * cases sit in LineCase tables: LineTable builds a server with TestServer for each row, passes the
 * line through HandleLine and HandleOwnedLine, and expects the row's answer or none. The tools of
 * TestServer each end in a different way, so the rows can show how an echo, a failure, a flagged
 * result or an exception reaches the client. Separate tests cover serving on after faults, nesting
 * and size limits, invalid UTF-8, quoting, and a server without capabilities.
 */
#include "mcp/server.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mcp/answer_lines.hpp"
#include "mcp/json_text.hpp"

namespace {

using mcp::CallToolRequest;
using mcp::CallToolResult;
using mcp::Json;
using mcp::ToolResponse;
using namespace mcplines;  // Err, Ok, Req

// Answers with what reached it, so a row can show how arguments and meta
// data arrive: {"arguments":…,"meta":…}, arguments null when the map is absent.
ToolResponse Echo(const orvane::CallContext&, const CallToolRequest& request) {
  // value_or(nullptr) turns absent arguments into JSON null, so an absent map and an empty one can
  // be told apart: the rows expect null for the first and {} for the second. Meta shows as null
  // when the request had no _meta.
  Json seen = {{"arguments", request.arguments.value_or(nullptr)}, {"meta", request.meta}};
  // The dump travels as a string inside the text content, so its quotes are escaped once more.
  // That is why the ToolCalls rows expect a backslash before each quote of the echoed JSON.
  return ToolResponse::Ok(CallToolResult::Text(seen.dump()));
}

// echo is registered before Zeta, yet the list rows expect Zeta first: the listing goes by byte
// order, where Z (0x5A) comes before e (0x65). Adding, renaming or removing a tool here also means
// changing kAllTools and the tools/list rows that spell out the names.
mcp::Server TestServer() {
  // The options show up in the initialize rows: the two true values as subscribe and listChanged,
  // logging as an empty object. None of them asks for tools, yet the answer carries "tools":{},
  // because registering a tool is what turns the tool methods on.
  mcp::Server server(
      "Test Server", "9.9.9",
      {mcp::WithResourceCapabilities(true, true), mcp::WithLogging(), mcp::WithRecovery()});
  server.AddTool(mcp::Tool{"echo", "Echo."}, Echo);
  server.AddTool(mcp::Tool{"Zeta"}, Echo);
  // Fail becomes a JSON-RPC error with code -32603, whereas the Error result of flagged below
  // stays a result and carries "isError":true.
  server.AddTool(mcp::Tool{"fail"}, [](auto&, auto&) { return ToolResponse::Fail("went wrong"); });
  server.AddTool(mcp::Tool{"flagged"},
                 [](auto&, auto&) { return ToolResponse::Ok(CallToolResult::Error("bad input")); });
  // The return type must be spelled out, since a body that only throws would deduce void. The
  // recovery turns the exception into an error that quotes what(), here boom.
  server.AddTool(mcp::Tool{"throw"},
                 [](auto&, auto&) -> ToolResponse { throw std::runtime_error("boom"); });
  // An int has no what(), so the expected message ends in "unknown exception" instead.
  server.AddTool(mcp::Tool{"throw_int"}, [](auto&, auto&) -> ToolResponse { throw 7; });
  return server;
}

// One row of a table. The name also becomes part of the gtest test name, so it may hold only
// letters, digits and underscores and must be unique within its table; ping and params_not_object
// can appear twice because each table has its own prefix.
struct LineCase {
  const char* name;
  std::string line;
  std::optional<std::string> answer;  // nullopt: no answer at all
};

// gtest prints a parameter with this operator; without it a failing row would be shown as the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const LineCase& c) {
  return os << c.name;
}

// Members are in sorted order, as the server lists them. kAllTools further down is built from this
// string, and namespace-scope strings of one file are initialized in the order they are defined,
// so this one has to stay above it.
const std::string kEchoTool =
    R"({"annotations":{"destructiveHint":true,"openWorldHint":true},"description":"Echo.",)"
    R"("inputSchema":{"properties":{},"type":"object"},"name":"echo"})";
// Expected listing of a tool that has no description. The name is pasted in without escaping, so
// only names that need none in JSON will do.
std::string Bare(const char* name) {
  return std::string(R"({"annotations":{"destructiveHint":true,"openWorldHint":true},)") +
         R"("inputSchema":{"properties":{},"type":"object"},"name":")" + name + R"("})";
}

class LineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTable, AnswersExactly) {
  // Built per row, so no row depends on what another one sent. Within a row the same server takes
  // the line up to four times, so the answer must not change on a repeat.
  mcp::Server server = TestServer();
  const std::string& line = GetParam().line;
  // Compares optionals: a row with nullopt fails even if the server returns an empty string.
  EXPECT_EQ(server.HandleLine(line), GetParam().answer) << line;
  // Requests of the usual shapes are answered without the general reader; a
  // blank after the brace sends the same request through it, and the answer
  // must not change.
  if (line.size() > 1 && line[0] == '{') {
    // For example, {"id":1} becomes { "id":1}, which means the same in JSON. A broken line stays
    // broken, so such rows can take this route as well; lines that start with something else, such
    // as the batch, skip it.
    const std::string spaced = "{ " + line.substr(1);
    EXPECT_EQ(server.HandleLine(spaced), GetParam().answer) << spaced;
    // A line handed over whole, as long lines are, is repaired in place and
    // freed before it is served; the answer must not change either.
    EXPECT_EQ(server.HandleOwnedLine(spaced), GetParam().answer) << spaced;
  }
  // Sends the unspaced line down the owned route too, including the lines that the block above
  // leaves out.
  EXPECT_EQ(server.HandleOwnedLine(line), GetParam().answer) << line;
}

// The tail of two error messages in the Methods table, in the order the server lists the levels.
const std::string kLevels = "debug, info, notice, warning, error, critical, alert, emergency";

// Bytes that are not one complete JSON value give "Parse error", and JSON of the wrong shape gives
// "Failed to parse message". Then the version is checked, and from there on the answer carries the
// request's id, as 7 in old_version. A missing or null id makes a notification, answered only if
// its params are bad. A null result counts as absent, so that row reaches the method lookup with
// an empty name, hence the two spaces in "Method  not found". The explicit lengths 4 and 5 keep
// the text after a NUL.
INSTANTIATE_TEST_SUITE_P(
    Framing, LineTable,
    ::testing::Values(
        LineCase{"blank", "", Err("null", -32700, "Parse error")},
        LineCase{"only_blanks", " \t\r", Err("null", -32700, "Parse error")},
        LineCase{"truncated", R"({"jsonrpc":"2.0","id":1)", Err("null", -32700, "Parse error")},
        LineCase{"two_values", "{} {}", Err("null", -32700, "Parse error")},
        LineCase{"invalid_utf8", "{\"jsonrpc\":\"2.0\",\"id\":\"\xff\",\"method\":\"ping\"}",
                 Err("null", -32700, "Parse error")},
        LineCase{"carriage_return", Req("1", "ping") + "\r", Ok("1", "{}")},
        // The reader stops at a NUL, so a complete request before it looked whole.
        LineCase{"nul_after_request", Req("1", "ping") + '\0', Err("null", -32700, "Parse error")},
        LineCase{"nul_then_more", Req("1", "ping") + std::string("\0 {}", 4),
                 Err("null", -32700, "Parse error")},
        LineCase{"nul_inside_text", Req("1", std::string("pi\0ng", 5)),
                 Err("null", -32700, "Parse error")},
        LineCase{"array", "[]", Err("null", -32700, "Failed to parse message")},
        LineCase{"batch", std::string("[").append(Req("1", "ping")).append("]"),
                 Err("null", -32700, "Failed to parse message")},
        LineCase{"number", "5", Err("null", -32700, "Failed to parse message")},
        LineCase{"jsonrpc_number", R"({"jsonrpc":2,"id":1,"method":"ping"})",
                 Err("null", -32700, "Failed to parse message")},
        LineCase{"method_number", R"({"jsonrpc":"2.0","id":1,"method":7})",
                 Err("null", -32700, "Failed to parse message")},
        LineCase{"bare_null", "null", Err("null", -32600, "Invalid JSON-RPC version")},
        LineCase{"old_version", R"({"jsonrpc":"1.0","id":7,"method":"ping"})",
                 Err("7", -32600, "Invalid JSON-RPC version")},
        LineCase{"keys_exact", R"({"JSONRPC":"2.0","id":"a","method":"ping"})",
                 Err(R"("a")", -32600, "Invalid JSON-RPC version")},
        LineCase{"notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                 std::nullopt},
        LineCase{"null_id_is_notification", R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
                 std::nullopt},
        LineCase{"notification_bad_params",
                 R"({"jsonrpc":"2.0","method":"notifications/initialized","params":[1]})",
                 Err("null", -32700, "Failed to parse notification")},
        LineCase{"notification_bad_meta",
                 R"({"jsonrpc":"2.0","method":"x","params":{"_meta":"m"}})",
                 Err("null", -32700, "Failed to parse notification")},
        LineCase{"client_answer", R"({"jsonrpc":"2.0","id":3,"result":{"roots":[]}})",
                 std::nullopt},
        LineCase{"neither_method_nor_result", R"({"jsonrpc":"2.0","id":3,"result":null})",
                 Err("3", -32601, "Method  not found")},
        LineCase{"string_id", Req(R"("abc")", "ping"), Ok(R"("abc")", "{}")},
        LineCase{"fraction_id", Req("-1.5", "ping"), Ok("-1.5", "{}")},
        LineCase{"unknown_method", Req("4", "tools/List"),
                 Err("4", -32601, "Method tools/List not found")},
        LineCase{"notification_method_with_id", Req("4", "notifications/initialized"),
                 Err("4", -32601, "Method notifications/initialized not found")},
        LineCase{"prompts_list", Req("5", "prompts/list"),
                 Err("5", -32601, "prompts not supported")},
        LineCase{"prompts_get_not_decoded", Req("5", "prompts/get", "[]"),
                 Err("5", -32601, "prompts not supported")}),
    [](const auto& info) { return info.param.name; });

// Pings and tool lists in the usual shape skip the parser; these lines sit on
// both sides of that shape and must be answered as the parser reads them.
const std::string kAllTools = R"({"tools":[)" + Bare("Zeta") + "," + kEchoTool + "," +
                              Bare("fail") + "," + Bare("flagged") + "," + Bare("throw") + "," +
                              Bare("throw_int") + "]}";

// An id comes back as it was spelled: 1.50e3 does not turn into 1500, and 18446744073709551615,
// which is 2^64 - 1, keeps its last digit. 01 is no JSON number, so that whole line is unreadable
// and the answer's id is null. Of a repeated member the last value counts, so nope followed by
// ping is answered as ping. Params of [] still get an answer with id 1, because the members around
// them could be read.
INSTANTIATE_TEST_SUITE_P(
    UsualShapes, LineTable,
    ::testing::Values(
        LineCase{"ping", Req("7", "ping"), Ok("7", "{}")},
        LineCase{"ping_text_id_members_reordered",
                 R"({"id":"a-b","method":"ping","jsonrpc":"2.0"})", Ok(R"("a-b")", "{}")},
        LineCase{"ping_empty_params", Req("0", "ping", "{}"), Ok("0", "{}")},
        LineCase{"list_params_first",
                 R"({"params":{},"method":"tools/list","jsonrpc":"2.0","id":3})",
                 Ok("3", kAllTools)},
        LineCase{"list_cursor", Req("4", "tools/list", R"({"cursor":"WmV0YQ=="})"),
                 Ok("4", R"({"tools":[)" + kEchoTool + "," + Bare("fail") + "," + Bare("flagged") +
                             "," + Bare("throw") + "," + Bare("throw_int") + "]}")},
        LineCase{"largest_id", Req("18446744073709551615", "ping"),
                 Ok("18446744073709551615", "{}")},
        LineCase{"negative_id", Req("-1", "ping"), Ok("-1", "{}")},
        // Past what a double holds exactly: the client matches by the digits it sent.
        LineCase{"thirty_digit_id", Req("123456789012345678901234567890", "ping"),
                 Ok("123456789012345678901234567890", "{}")},
        LineCase{"thirty_digit_id_error",
                 Req("-123456789012345678901234567890", "tools/call", R"({"name":"none"})"),
                 Err("-123456789012345678901234567890", -32602,
                     "tool 'none' not found: tool not found")},
        LineCase{"thirty_digit_id_old_version",
                 R"({"jsonrpc":"1.0","id":123456789012345678901234567890,"method":"ping"})",
                 Err("123456789012345678901234567890", -32600, "Invalid JSON-RPC version")},
        LineCase{"exponent_id_as_written", Req("1.50e3", "ping"), Ok("1.50e3", "{}")},
        LineCase{"id_with_leading_zero", Req("01", "ping"), Err("null", -32700, "Parse error")},
        LineCase{"id_with_escape", Req(R"("a\"b")", "ping"), Ok(R"("a\"b")", "{}")},
        LineCase{"method_with_escape", Req("1", "p\\u0069ng"), Ok("1", "{}")},
        LineCase{"method_twice_last_counts",
                 R"({"jsonrpc":"2.0","id":1,"method":"nope","method":"ping"})", Ok("1", "{}")},
        LineCase{"wrong_version", R"({"jsonrpc":"1.0","id":1,"method":"ping"})",
                 Err("1", -32600, "Invalid JSON-RPC version")},
        LineCase{"params_with_meta", Req("1", "ping", R"({"_meta":{}})"), Ok("1", "{}")},
        LineCase{"params_not_object", Req("1", "ping", "[]"),
                 Err("1", -32600, "unparsable ping request: params: expected object, got array")},
        LineCase{"trailing_bytes", Req("1", "ping") + "}", Err("null", -32700, "Parse error")},
        LineCase{"blank_inside", R"({"jsonrpc":"2.0", "id":1,"method":"ping"})", Ok("1", "{}")}),
    [](const auto& info) { return info.param.name; });

// The error code tells the kind of mistake: a field of the wrong JSON type gives -32600 and its
// path, such as params.clientInfo.name, while a text with an unusable value gives -32602. So level
// 3 gets the first and level "verbose" the second. The protocol version is the server's own:
// 2099-01-01 is asked for and 2024-11-05 answered. A cursor that leaves no names gives an empty
// array, not an error. The cursor Zm9 is refused because its length of 3 is not a multiple of 4.
INSTANTIATE_TEST_SUITE_P(
    Methods, LineTable,
    ::testing::Values(
        LineCase{
            "initialize",
            Req("1", "initialize",
                R"({"protocolVersion":"2099-01-01","capabilities":{},"clientInfo":{"name":"c","version":"1"}})"),
            Ok("1", R"({"protocolVersion":"2024-11-05","capabilities":{"logging":{},)"
                    R"("resources":{"subscribe":true,"listChanged":true},"tools":{}},)"
                    R"("serverInfo":{"name":"Test Server","version":"9.9.9"}})")},
        LineCase{"initialize_bad_client_info",
                 Req("1", "initialize", R"({"clientInfo":{"name":5}})"),
                 Err("1", -32600,
                     "unparsable initialize request: params.clientInfo.name: expected string, got "
                     "number")},
        LineCase{"initialize_bad_capabilities", Req("1", "initialize", R"({"capabilities":true})"),
                 Err("1", -32600,
                     "unparsable initialize request: params.capabilities: expected object, got "
                     "boolean")},
        LineCase{
            "params_not_object", Req("2", "tools/list", "[]"),
            Err("2", -32600, "unparsable tools/list request: params: expected object, got array")},
        LineCase{
            "meta_not_object", Req("2", "ping", R"({"_meta":"x"})"),
            Err("2", -32600, "unparsable ping request: params._meta: expected object, got string")},
        LineCase{
            "null_fields_read_as_absent",
            Req("2", "initialize", R"({"protocolVersion":null,"clientInfo":null,"_meta":null})"),
            Ok("2", R"({"protocolVersion":"2024-11-05","capabilities":{"logging":{},)"
                    R"("resources":{"subscribe":true,"listChanged":true},"tools":{}},)"
                    R"("serverInfo":{"name":"Test Server","version":"9.9.9"}})")},
        LineCase{
            "tools_list_byte_order", Req("3", "tools/list"),
            Ok("3", R"({"tools":[)" + Bare("Zeta") + "," + kEchoTool + "," + Bare("fail") + "," +
                        Bare("flagged") + "," + Bare("throw") + "," + Bare("throw_int") + "]}")},
        LineCase{"tools_list_after_cursor", Req("3", "tools/list", R"({"cursor":"ZmxhZ2dlZA=="})"),
                 Ok("3", R"({"tools":[)" + Bare("throw") + "," + Bare("throw_int") + "]}")},
        LineCase{"tools_list_cursor_between_names",
                 Req("3", "tools/list", R"({"cursor":"dGhyb3da"})"),
                 Ok("3", R"({"tools":[)" + Bare("throw_int") + "]}")},
        LineCase{"tools_list_cursor_past_end", Req("3", "tools/list", R"({"cursor":"eg=="})"),
                 Ok("3", R"({"tools":[]})")},
        LineCase{"tools_list_bad_cursor", Req("3", "tools/list", R"({"cursor":"Zm9"})"),
                 Err("3", -32602, "illegal base64 data: length 3 is not a multiple of 4")},
        LineCase{"tools_list_cursor_not_text", Req("3", "tools/list", R"({"cursor":1})"),
                 Err("3", -32600,
                     "unparsable tools/list request: params.cursor: expected string, got number")},
        LineCase{"ping", Req("4", "ping", R"({"_meta":{"progressToken":1}})"), Ok("4", "{}")},
        LineCase{"resources_list", Req("5", "resources/list"), Ok("5", R"({"resources":[]})")},
        LineCase{"resource_templates", Req("5", "resources/templates/list"),
                 Ok("5", R"({"resourceTemplates":[]})")},
        LineCase{
            "resources_read", Req("5", "resources/read", R"({"uri":"file:///a"})"),
            Err("5", -32002, "handler not found for resource URI 'file:///a': resource not found")},
        LineCase{"resources_read_bad_uri", Req("5", "resources/read", R"({"uri":{}})"),
                 Err("5", -32600,
                     "unparsable resources/read request: params.uri: expected string, got object")},
        LineCase{"set_level", Req("6", "logging/setLevel", R"({"level":"warning"})"),
                 Ok("6", "{}")},
        LineCase{
            "set_level_unknown", Req("6", "logging/setLevel", R"({"level":"verbose"})"),
            Err("6", -32602, R"(invalid logging level \"verbose\": expected one of )" + kLevels)},
        LineCase{"set_level_missing", Req("6", "logging/setLevel", "{}"),
                 Err("6", -32602, "missing logging level: expected one of " + kLevels)},
        LineCase{
            "set_level_not_text", Req("6", "logging/setLevel", R"({"level":3})"),
            Err("6", -32600,
                "unparsable logging/setLevel request: params.level: expected string, got number")}),
    [](const auto& info) { return info.param.name; });

// Numbers in arguments reach the handler as doubles at every depth: 480 prints as 480.0, and
// 18446744073709551615 is rounded to 1.8446744073709552e+19. Numbers in _meta keep their kind, so
// 1 stays 1, and the text "7" stays a text. Members print in sorted order, big before deep before
// n. A missing name is looked up as the empty name and fails with -32602, like a name that differs
// only in case. The recovery messages name the tool that threw.
INSTANTIATE_TEST_SUITE_P(
    ToolCalls, LineTable,
    ::testing::Values(
        LineCase{
            "numbers_become_doubles",
            Req("1", "tools/call",
                R"({"name":"echo","arguments":{"n":480,"big":18446744073709551615,"s":"7","deep":[{"k":-2}]},"_meta":{"m":1}})"),
            Ok("1",
               R"({"content":[{"type":"text","text":"{\"arguments\":{\"big\":1.8446744073709552e+19,)"
               R"(\"deep\":[{\"k\":-2.0}],\"n\":480.0,\"s\":\"7\"},\"meta\":{\"m\":1}}"}]})")},
        // Valid JSON that a client sends when a text was cut inside an emoji: each
        // unpaired half reads as U+FFFD, pairs and escaped backslashes stay as they are.
        LineCase{
            "lone_surrogates_read_as_replacement",
            Req("1", "tools/call",
                R"({"name":"echo","arguments":{"a":"x\ud83d","b":"\ude00y","c":"\ud800\ud83d\ude00","d":"\\ud800"}})"),
            Ok("1",
               R"({"content":[{"type":"text","text":"{\"arguments\":{\"a\":\"x�\",\"b\":\"�y\",)"
               R"(\"c\":\"�😀\",\"d\":\"\\\\ud800\"},\"meta\":null}"}]})")},
        LineCase{"members_in_any_order_and_blanks_inside_arguments",
                 R"({"params":{"arguments":{ "n" : 2, "list":[1,2.5,{"k":"v"}] },"name":"echo"},)"
                 R"("id":"call-1","method":"tools/call","jsonrpc":"2.0"})",
                 Ok(R"("call-1")",
                    R"({"content":[{"type":"text","text":"{\"arguments\":{\"list\":[1.0,2.5,)"
                    R"({\"k\":\"v\"}],\"n\":2.0},\"meta\":null}"}]})")},
        LineCase{
            "repeated_name_last_wins",
            Req("1", "tools/call", R"({"name":"nope","name":"echo","arguments":{}})"),
            Ok("1", R"({"content":[{"type":"text","text":"{\"arguments\":{},\"meta\":null}"}]})")},
        LineCase{"arguments_before_a_missing_name",
                 Req("1", "tools/call", R"({"arguments":{"a":1}})"),
                 Err("1", -32602, "tool '' not found: tool not found")},
        LineCase{
            "arguments_absent", Req("1", "tools/call", R"({"name":"echo"})"),
            Ok("1",
               R"({"content":[{"type":"text","text":"{\"arguments\":null,\"meta\":null}"}]})")},
        LineCase{
            "arguments_null", Req("1", "tools/call", R"({"name":"echo","arguments":null})"),
            Ok("1",
               R"({"content":[{"type":"text","text":"{\"arguments\":null,\"meta\":null}"}]})")},
        LineCase{
            "arguments_not_object", Req("1", "tools/call", R"({"name":"echo","arguments":[1]})"),
            Err("1", -32600,
                "unparsable tools/call request: params.arguments: expected object, got array")},
        LineCase{"name_not_text", Req("1", "tools/call", R"({"name":true})"),
                 Err("1", -32600,
                     "unparsable tools/call request: params.name: expected string, got boolean")},
        LineCase{"no_params_asks_for_empty_name", Req("2", "tools/call"),
                 Err("2", -32602, "tool '' not found: tool not found")},
        LineCase{"name_case_matters", Req("2", "tools/call", R"({"name":"Echo"})"),
                 Err("2", -32602, "tool 'Echo' not found: tool not found")},
        LineCase{"error_becomes_internal_error", Req("3", "tools/call", R"({"name":"fail"})"),
                 Err("3", -32603, "went wrong")},
        LineCase{"error_result_stays_a_result", Req("3", "tools/call", R"({"name":"flagged"})"),
                 Ok("3", R"({"content":[{"type":"text","text":"bad input"}],"isError":true})")},
        LineCase{"std_exception_recovered", Req("4", "tools/call", R"({"name":"throw"})"),
                 Err("4", -32603, "panic recovered in throw tool handler: boom")},
        LineCase{"other_throw_recovered", Req("4", "tools/call", R"({"name":"throw_int"})"),
                 Err("4", -32603, "panic recovered in throw_int tool handler: unknown exception")}),
    [](const auto& info) { return info.param.name; });

TEST(LineHandler, ServesTheNextLineAfterEveryKindOfFault) {
  // One server takes all the faults in turn, so state left behind by a bad line would show in the
  // ping that follows it.
  mcp::Server server = TestServer();
  // Each entry fails at a different point: nothing to read, an array left open, invalid UTF-8
  // (0xC3 announces a two-byte character, but 0x28 is no continuation byte), valid JSON that is
  // not a message, and a tool that throws.
  const std::vector<std::string> faults = {"", "[", "{\"a\":\"\xc3\x28\"}", "[]",
                                           Req("1", "tools/call", R"({"name":"throw"})")};
  for (const std::string& bad : faults) {
    // A fault must be answered, not passed over in silence as a notification is.
    ASSERT_TRUE(server.HandleLine(bad).has_value());
    EXPECT_EQ(server.HandleLine(Req("9", "ping")), Ok("9", "{}")) << "after " << bad;
  }
}

// Arrays inside one another, the innermost one empty: Nested(3) is [[[]]], three levels deep.
std::string Nested(size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(LineHandler, BoundsNestingAndAcceptsHugeLines) {
  mcp::Server server = TestServer();
  const std::string parse_error = Err("null", -32700, "Parse error");
  // The envelope, params and _meta take three levels, so 509 more reach the limit of 512.
  std::string at_limit = Req("1", "ping", R"({"_meta":{"deep":)" + Nested(509) + "}}");
  EXPECT_EQ(server.HandleLine(at_limit), Ok("1", "{}"));
  // 510 + 3 = 513 levels, one too many. The brackets are balanced, so only the depth can turn this
  // into a parse error.
  std::string past_limit = Req("1", "ping", R"({"_meta":{"deep":)" + Nested(510) + "}}");
  EXPECT_EQ(server.HandleLine(past_limit), parse_error);

  // Far past the limit, and never closed. A reader that recursed once per level without a bound
  // could run out of stack on lines like this and end the whole test process.
  EXPECT_EQ(server.HandleLine(std::string(200000, '[')), parse_error);
  // Unlike the lines before and after it, this one is complete, so it is refused for its depth
  // alone.
  EXPECT_EQ(server.HandleLine(Nested(100000)), parse_error);
  std::string deep_objects;
  // The same load made of objects: each round opens one more and none is closed.
  for (int i = 0; i < 100000; ++i) deep_objects += R"({"a":)";
  EXPECT_EQ(server.HandleLine(deep_objects), parse_error);

  // 10 << 20 is 10485760, so the padding alone takes 10 MiB. The line nests only three levels, and
  // length by itself is no reason to refuse it.
  std::string big = Req("2", "ping", R"({"_meta":{"pad":")" + std::string(10 << 20, 'x') + "\"}}");
  EXPECT_EQ(server.HandleLine(big), Ok("2", "{}"));
}

TEST(LineHandler, DeepArgumentsReachTheHandler) {
  mcp::Server server = TestServer();
  // Envelope, params and arguments add three levels to the 300, and 303 is below the limit of 512.
  // Unlike the pings above, this call also takes the nested value through the arguments and
  // through the dump in Echo.
  std::string line =
      Req("1", "tools/call", R"({"name":"echo","arguments":{"a":)" + Nested(300) + "}}");
  std::optional<std::string> answer = server.HandleLine(line);
  ASSERT_TRUE(answer.has_value());
  // Brackets need no escaping in a JSON string, so the nested text can be searched for as it
  // stands inside the quoted dump.
  EXPECT_NE(answer->find(Nested(300)), std::string::npos);
}

TEST(LineHandler, InvalidUtf8FromAHandlerIsReplacedNotThrown) {
  mcp::Server server("s", "1", {mcp::WithRecovery()});
  server.AddTool(mcp::Tool{"bytes"}, [](auto&, auto&) {
    // 0xFF never occurs in valid UTF-8. The literal is split before the b because b is a hex digit
    // and would otherwise be read as part of the escape.
    return ToolResponse::Ok(
        CallToolResult::Text("a\xff"
                             "b"));
  });
  // The bad byte comes back as EF BF BD, the UTF-8 form of U+FFFD, and the letters on both sides
  // of it are kept.
  EXPECT_EQ(server.HandleLine(Req("1", "tools/call", R"({"name":"bytes"})")),
            Ok("1",
               "{\"content\":[{\"type\":\"text\",\"text\":\"a\xef\xbf\xbd"
               "b\"}]}"));
}

// Tool texts and error messages are quoted without the general writer; the
// bytes must stay exactly what it writes, for every escape and for texts the
// writer has to repair.
TEST(JsonText, QuotedAsTheWriterWritesIt) {
  // DEL (0x7F) needs no escape in JSON, unlike the characters below 0x20. The last five texts are
  // invalid UTF-8, each in its own way: a byte that never occurs, a lead byte without its
  // continuation, an encoded surrogate (U+D800), a three-byte character with its last byte gone,
  // and a value past U+10FFFF.
  std::vector<std::string> texts = {"",
                                    "plain",
                                    "quote \" and back\\slash",
                                    "\x7f del stays",
                                    "中文 and emoji \xf0\x9f\x98\x80",
                                    "a\xff"
                                    "b",
                                    "\xc3\x28",
                                    "\xed\xa0\x80 surrogate",
                                    "\xe4\xb8 cut",
                                    "\xf4\x90\x80\x80"};
  // Adds the 32 control characters, which JSON does not allow unescaped. The braces fix the length
  // at three, so the round with c = 0 holds a real NUL between < and > instead of ending there.
  for (char c = 0; c < 0x20; ++c) texts.push_back({'<', c, '>'});
  // The length of 11 takes in the ten characters of the literal and its closing NUL, so the text
  // has one NUL in the middle and one at the end.
  texts.push_back(std::string("nul\0inside", 11));
  for (const std::string& text : texts) {
    // Both sides start from x, so the comparison also shows that AppendJsonString adds to the
    // buffer and keeps what was there.
    std::string quoted = "x";
    mcp::jsonrpc::AppendJsonString(quoted, text);
    std::string written = "x";
    written += mcp::jsonrpc::Dump(mcp::OrderedJson(text));
    EXPECT_EQ(quoted, written) << text;
  }
}

// What a server without capabilities says: the methods of a missing
// capability are refused the way the prompt methods are.
TEST(LineHandler, MissingCapabilitiesAreNotSupported) {
  // No options and no tools: initialize still works, but its capabilities object is empty.
  mcp::Server server("Bare", "0", {});
  EXPECT_EQ(
      server.HandleLine(Req("1", "initialize")),
      Ok("1",
         R"({"protocolVersion":"2024-11-05","capabilities":{},"serverInfo":{"name":"Bare","version":"0"}})"));
  EXPECT_EQ(server.HandleLine(Req("2", "tools/list")), Err("2", -32601, "tools not supported"));
  // The capability is checked before the name: an unknown tool would give -32602, but here the
  // answer is -32601.
  EXPECT_EQ(server.HandleLine(Req("3", "tools/call", R"({"name":"x"})")),
            Err("3", -32601, "tools not supported"));
  EXPECT_EQ(server.HandleLine(Req("4", "resources/list")),
            Err("4", -32601, "resources not supported"));
  // info is one of the names in kLevels, so the refusal comes from the missing capability and not
  // from the argument.
  EXPECT_EQ(server.HandleLine(Req("5", "logging/setLevel", R"({"level":"info"})")),
            Err("5", -32601, "logging not supported"));
}

// Records the order in which the chain runs and what each part sees.
}  // namespace
