#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/server.hpp"
#include "support/portable.hpp"
#include "support/temp_dir.hpp"
#include "tools/registry.hpp"

namespace {

mcp::Server ServerWithCatalog() {
  mcp::Server server("Orvane MCP Server", "1.0.0", {});
  for (const tools::ToolEntry& entry : tools::AllTools()) server.AddTool(entry.tool, entry.handler);
  return server;
}

nlohmann::json ReadGolden() {
  return nlohmann::json::parse(
      testsupport::ReadBytes(std::string(ORVANE_TEST_DATA_DIR) + "/tools_list.json"));
}

// The golden file is written by scripts/golden.sh from the binary's answer and
// kept pretty-printed for review; compacted, it must be the very bytes of the
// answer of the catalog's rows served in-process.
TEST(ToolsListTest, AnswerIsTheGoldenListByteForByte) {
  mcp::Server server = ServerWithCatalog();
  const nlohmann::json golden = ReadGolden();

  const auto answer = server.HandleLine(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");

  ASSERT_TRUE(answer);
  const std::string expected = R"({"jsonrpc":"2.0","id":1,"result":)" + golden.dump() + "}";
  if (*answer == expected) return;
  // Point at the first differing line rather than print two 20 kB lines.
  const nlohmann::json listed = nlohmann::json::parse(*answer)["result"]["tools"];
  ASSERT_EQ(listed.size(), golden["tools"].size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    std::istringstream got(listed[i].dump(2));
    std::istringstream want(golden["tools"][i].dump(2));
    for (std::string got_line, want_line; std::getline(want, want_line);) {
      std::getline(got, got_line);
      ASSERT_EQ(got_line, want_line) << "in " << golden["tools"][i]["name"];
    }
  }
  FAIL() << "same tools, different bytes:\n" << *answer << "\n" << expected;
}

TEST(ToolsListTest, CursorListsOnlyTheNamesAfterIt) {
  mcp::Server server = ServerWithCatalog();
  // "Z2V0X3VzZXJfaW5mbw==" is "get_user_info" in standard Base64.
  const auto answer = server.HandleLine(
      R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"cursor":"Z2V0X3VzZXJfaW5mbw=="}})");
  ASSERT_TRUE(answer);
  const nlohmann::json listed = nlohmann::json::parse(*answer);
  std::vector<std::string> names;
  for (const auto& tool : listed["result"]["tools"]) {
    names.push_back(tool["name"]);
  }
  // The names after it in the golden list, so that a new tool is one row there.
  const nlohmann::json golden = ReadGolden();
  std::vector<std::string> after;
  for (const auto& tool : golden["tools"]) {
    if (tool["name"].get<std::string>() > "get_user_info") after.push_back(tool["name"]);
  }
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(names, after);
}

// The keys an earlier registry held beside four tools' names never reach a tool.
TEST(ToolsListTest, ToolsAreCalledByTheirNamesOnly) {
  // An empty variable counts as unset: no open API address, so nothing leaves the machine.
  testsupport::SetEnv("OPENAPI_HOST", "");
  // Without the middleware the token tool has no SOURCE_DIR and renews in the
  // working directory, where it leaves its lock file.
  testsupport::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  testsupport::WorkingDirScope inside(dir.path());
  mcp::Server server = ServerWithCatalog();
  const struct {
    const char* former_key;
    const char* tool_name;
  } cases[] = {
      {"access_token", "get_access_token"},
      {"font_list", "font_List"},
      {"audio_task_state", "get_audio_task_state"},
      {"customised_audio", "get_customised_audio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.former_key);
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")";
    const auto by_key = server.HandleLine(call + c.former_key + R"("}})");
    const auto by_name = server.HandleLine(call + c.tool_name + R"("}})");
    ASSERT_TRUE(by_key && by_name);
    EXPECT_EQ(nlohmann::json::parse(*by_key)["error"]["code"], -32602);
    // No open API is configured here, so reaching the handler shows as an error result.
    const nlohmann::json reached = nlohmann::json::parse(*by_name);
    EXPECT_FALSE(reached.contains("error")) << *by_name;
    EXPECT_EQ(reached["result"].value("isError", false), true) << *by_name;
  }
}

}  // namespace
