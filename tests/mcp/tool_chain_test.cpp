/*
 * Checks how mcp::Server wraps middleware around a tool handler and how it treats a second tool of
 * the same name. Trace hands out middleware that logs its way in and out and passes its name down
 * through the call context, so one list of events shows both the nesting and what each layer sees.
 * The recovery test swaps the order of WithRecovery and a throwing middleware and tells from the
 * error message where the exception was caught.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "mcp/answer_lines.hpp"
#include "mcp/server.hpp"

namespace {

using mcp::CallToolResult;
using mcp::ToolResponse;
using namespace mcplines;  // Err, Ok, Req

// The functions it hands out keep a pointer to this object, so it must outlive the server and stay
// in place; the test therefore declares it first.
struct Trace {
  std::vector<std::string> events;
  int wraps = 0;

  mcp::ToolMiddleware Middleware(const std::string& name) {
    return [this, name](mcp::ToolHandler next) -> mcp::ToolHandler {
      // Counts when the chain is built; the function returned below runs when the tool is called.
      ++wraps;
      return
          [this, name, next](const orvane::CallContext& ctx, const mcp::CallToolRequest& request) {
            events.push_back(name + " in, sees '" + ctx.Value("by") + "'");
            // The next layer gets a context in which "by" holds this layer's name, so each event
            // tells who called it.
            ToolResponse response = next(ctx.WithValue("by", name), request);
            events.push_back(name + " out");
            return response;
          };
    };
  }
};

TEST(ToolChain, FirstRegisteredIsOutermostAndChainIsBuiltPerCall) {
  Trace trace;
  mcp::Server server("s", "1",
                     {mcp::WithToolHandlerMiddleware(trace.Middleware("outer")),
                      mcp::WithToolHandlerMiddleware(trace.Middleware("inner"))});
  server.AddTool(mcp::Tool{"t"}, [&trace](const orvane::CallContext& ctx, auto&) {
    trace.events.push_back("handler sees '" + ctx.Value("by") + "'");
    return ToolResponse::Ok(CallToolResult::Text("ok"));
  });

  ASSERT_TRUE(server.HandleLine(Req("1", "tools/call", R"({"name":"t"})")).has_value());
  EXPECT_EQ(trace.events,
            (std::vector<std::string>{"outer in, sees ''", "inner in, sees 'outer'",
                                      "handler sees 'inner'", "inner out", "outer out"}));
  ASSERT_TRUE(server.HandleLine(Req("2", "tools/call", R"({"name":"t"})")).has_value());
  // Two middlewares times two calls; a chain built once and kept would have left this at 2.
  EXPECT_EQ(trace.wraps, 4);
  // Listing or failing lookups never build a chain.
  ASSERT_TRUE(server.HandleLine(Req("3", "tools/call", R"({"name":"none"})")).has_value());
  EXPECT_EQ(trace.wraps, 4);
}

// The chain builds normally and the exception comes only when the tool is called. The next handler
// is dropped, so the tool itself never runs.
mcp::ToolMiddleware ThrowingMiddleware() {
  return [](mcp::ToolHandler) -> mcp::ToolHandler {
    return [](auto&, auto&) -> ToolResponse { throw std::logic_error("middleware broke"); };
  };
}

TEST(ToolChain, RecoveryCoversOnlyWhatItWraps) {
  auto ok = [](auto&, auto&) { return ToolResponse::Ok(CallToolResult::Text("ok")); };
  const std::string call = Req("1", "tools/call", R"({"name":"t"})");

  mcp::Server outermost(
      "s", "1", {mcp::WithRecovery(), mcp::WithToolHandlerMiddleware(ThrowingMiddleware())});
  outermost.AddTool(mcp::Tool{"t"}, ok);
  EXPECT_EQ(outermost.HandleLine(call),
            Err("1", -32603, "panic recovered in t tool handler: middleware broke"));

  // Outside the recovery an exception still becomes an answer, but not the
  // recovery's: the process must survive a mis-ordered chain too.
  mcp::Server inside("s", "1",
                     {mcp::WithToolHandlerMiddleware(ThrowingMiddleware()), mcp::WithRecovery()});
  inside.AddTool(mcp::Tool{"t"}, ok);
  EXPECT_EQ(inside.HandleLine(call),
            Err("1", -32603, "unhandled exception in t tool handler: middleware broke"));
}

TEST(ToolTable, LaterToolOfTheSameNameReplacesTheEarlier) {
  mcp::Server server("s", "1", {});
  server.AddTool(mcp::Tool{"t"},
                 [](auto&, auto&) { return ToolResponse::Ok(CallToolResult::Text("first")); });
  // The second registration must replace both the handler and the list entry.
  server.AddTool(mcp::Tool{"t", "second"},
                 [](auto&, auto&) { return ToolResponse::Ok(CallToolResult::Text("second")); });
  EXPECT_EQ(server.HandleLine(Req("1", "tools/call", R"({"name":"t"})")),
            Ok("1", R"({"content":[{"type":"text","text":"second"}]})"));
  std::optional<std::string> list = server.HandleLine(Req("2", "tools/list"));
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(mcp::Json::parse(*list)["result"]["tools"].size(), 1u);
}

}  // namespace
