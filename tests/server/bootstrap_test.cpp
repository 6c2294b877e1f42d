/*
 * Builds the server with two extra tools, feeds it JSON-RPC lines and mostly compares whole
 * answers. Before each test the fixture sets the environment, loads the configuration from it and
 * seals an unexpired token into the cache file, so tool calls pass the token middleware and end in
 * the handlers.
 */
#include "server/bootstrap.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/crypto/aes_gcm.hpp"
#include "config/config.hpp"
#include "support/portable.hpp"
#include "support/temp_dir.hpp"

namespace {

using mcp::CallToolResult;
using mcp::Json;
using mcp::ToolResponse;

// The name must outlive the server: a literal.
tools::ToolEntry Entry(const char* name, mcp::ToolHandler handler) {
  return {mcp::Tool{name}, std::move(handler)};
}

// One handler answers and one throws. They are given out of byte order, echo before boom, so a
// sorted listing cannot come from the order of registration.
tools::ToolEntries ExtraTools() {
  return {
      Entry("echo_tool",
            [](auto&, auto&) { return ToolResponse::Ok(CallToolResult::Text("echoed")); }),
      Entry("boom_tool",
            [](auto&, auto&) -> ToolResponse { throw std::runtime_error("exploded"); }),
  };
}

// Start-up settings under which the access-token middleware finds a valid
// token in a cache file, so calls reach the tools without any network.
class NewServer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    const std::string key = "0123456789abcdefghijklmn";  // 24 bytes: AES-192
    // The environment must be complete before Load reads it, and the key set here must be the one
    // that seals the file below.
    testsupport::SetEnv("SOURCE_DIR", dir_);
    testsupport::SetEnv("TOKEN_CACHE_KEY", key);
    testsupport::UnsetEnv("ORVANE_CONFIG");
    ASSERT_TRUE(config::Load());
    // "expire_in" is a point in Unix time, not a duration: an hour from now.
    std::string reply = R"({"code":0,"msg":"ok","data":{"access_token":"tok","expire_in":)" +
                        std::to_string(std::time(nullptr) + 3600) + "}}";
    std::ofstream(dir_ + "/access_token.json", std::ios::binary)
        << common::crypto::Seal(key, reply).value();
  }
  testsupport::TempDir temp_;
  std::string dir_;
};

// The name goes into the JSON unescaped, so it must hold no quote or backslash. A missing answer
// becomes a text that equals no expected one.
std::string Call(mcp::Server& server, const std::string& name) {
  return server
      .HandleLine(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + name +
                  R"("}})")
      .value_or("<no answer>");
}

TEST_F(NewServer, IdentityAndCapabilities) {
  mcp::Server server = server::NewServer(ExtraTools());
  // The client asks for 2025-06-18 and is answered 2024-11-05: the version is the server's own,
  // not an echo.
  EXPECT_EQ(
      server.HandleLine(
          R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"),
      R"({"jsonrpc":"2.0","id":0,"result":{"protocolVersion":"2024-11-05",)"
      R"("capabilities":{"logging":{},"resources":{"subscribe":true,"listChanged":true},"tools":{}},)"
      R"("serverInfo":{"name":"Orvane MCP Server","version":"1.0.0"}}})");
}

TEST_F(NewServer, ExtraToolsAreListedAmongTheCatalogsByName) {
  mcp::Server server = server::NewServer(ExtraTools());
  std::optional<std::string> list =
      server.HandleLine(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  ASSERT_TRUE(list.has_value());
  std::vector<std::string> names;
  const Json answer = Json::parse(*list);
  for (const Json& tool : answer["result"]["tools"]) names.push_back(tool["name"]);
  // The catalog's own tools are listed too; the extras sit among them in byte order.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << ::testing::PrintToString(names);
  // The catalog's rows plus the two extras; a tool lost or listed twice would change the sum.
  EXPECT_EQ(names.size(), tools::AllRows().size() + 2);
  for (const char* name : {"echo_tool", "boom_tool"}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  }
  EXPECT_EQ(Call(server, "echo_tool"),
            R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"echoed"}]}})");
  EXPECT_EQ(
      Call(server, "key_of_echo"),
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"tool 'key_of_echo' not found: tool not found"}})");
}

TEST_F(NewServer, RecoveryTurnsAThrowingHandlerIntoAnError) {
  mcp::Server server = server::NewServer(ExtraTools());
  // The exception's text reaches the client in a JSON-RPC internal error, -32603, under the id of
  // the request.
  EXPECT_EQ(
      Call(server, "boom_tool"),
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"panic recovered in boom_tool tool handler: exploded"}})");
}

}  // namespace
