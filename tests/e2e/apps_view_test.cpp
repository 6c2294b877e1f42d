// The results view over real pipes: who gets it in each era and mode, what
// the tools, the resource list and the read then say, and what everyone else
// still gets byte for byte.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/process_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

using e2e::kBanner;
using nlohmann::json;

constexpr const char* kUri = "ui://orvane/results";
const std::string kDeclares =
    R"({"extensions":{"io.modelcontextprotocol/ui":{"mimeTypes":["text/html;profile=mcp-app"]}}})";
const std::string kOtherType =
    R"({"extensions":{"io.modelcontextprotocol/ui":{"mimeTypes":["text/uri-list"]}}})";

// The tools that name the view, of those that exist today.
const std::set<std::string> kWithView = {"create_audio_task",
                                         "create_video",
                                         "customised_person",
                                         "get_audio_task_state",
                                         "get_customised_audio",
                                         "list_common_audio",
                                         "list_common_dp",
                                         "list_customised_audio",
                                         "list_customised_person",
                                         "video",
                                         "video_list"};

std::string Initialize(const std::string& capabilities) {
  return R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":)" +
         capabilities + R"(,"clientInfo":{"name":"t","version":"1"}}})";
}

// A request of the era asked for; a modern one declares `capabilities`.
std::string Request(bool modern, const std::string& capabilities, const std::string& method,
                    const std::string& params = "") {
  std::string line = R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":{)" + params;
  if (modern) {
    if (!params.empty()) line += ',';
    line += R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
            R"("io.modelcontextprotocol/clientCapabilities":)" +
            capabilities + "}";
  }
  return line + "}}";
}

struct Session {
  std::string opened, list, resources, read, discover;
};

// One client's view of the server: initialize (legacy) or nothing (modern),
// then the four answers that the view changes.
Session Converse(const std::map<std::string, std::string>& env, bool modern,
                 const std::string& capabilities) {
  e2e::TempDir dir;
  std::map<std::string, std::string> all = env;
  all["SOURCE_DIR"] = dir.path();
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir, all);
  EXPECT_EQ(server->ReadLine(), kBanner);
  Session session;
  if (!modern) {
    session.opened = server->Call(Initialize(capabilities)).value_or("");
  }
  session.list = server->Call(Request(modern, capabilities, "tools/list")).value_or("");
  session.resources = server->Call(Request(modern, capabilities, "resources/list")).value_or("");
  session.read = server
                     ->Call(Request(modern, capabilities, "resources/read",
                                    R"("uri":")" + std::string(kUri) + '"'))
                     .value_or("");
  if (modern) {
    session.discover = server->Call(Request(modern, capabilities, "server/discover")).value_or("");
  }
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
  return session;
}

std::set<std::string> ToolsNamingTheView(const json& list) {
  std::set<std::string> named;
  for (const json& tool : list["result"]["tools"]) {
    if (!tool.contains("_meta")) continue;
    EXPECT_EQ(tool["_meta"]["ui"]["resourceUri"], kUri);
    EXPECT_EQ(tool["_meta"]["ui/resourceUri"], kUri);
    EXPECT_EQ(tool["_meta"]["ui"]["visibility"], json::array({"model", "app"}));
    named.insert(tool["name"]);
  }
  return named;
}

struct Case {
  const char* what;
  const char* mode;  // "" leaves the setting out
  bool modern;
  std::string capabilities;
  bool offered;
};

TEST(AppsView, WhoGetsItByModeEraAndDeclaration) {
  const std::vector<Case> cases = {
      {"auto, legacy client declaring", "", false, kDeclares, true},
      {"auto, modern request declaring", "auto", true, kDeclares, true},
      {"auto, legacy client declaring another type", "", false, kOtherType, false},
      {"auto, legacy client declaring nothing", "", false, "{}", false},
      {"auto, modern request declaring nothing", "", true, "{}", false},
      {"on, legacy client declaring nothing", "on", false, "{}", true},
      {"on, modern request declaring nothing", "on", true, "{}", true},
      {"off, legacy client declaring", "off", false, kDeclares, false},
      {"off, modern request declaring", "off", true, kDeclares, false},
  };
  const Session legacy_plain = Converse({}, false, "{}");
  const Session modern_plain = Converse({}, true, "{}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> env;
    if (*c.mode != '\0') env["UI_MODE"] = c.mode;
    const Session got = Converse(env, c.modern, c.capabilities);
    const Session& plain = c.modern ? modern_plain : legacy_plain;
    if (!c.offered) {
      EXPECT_EQ(got.list, plain.list);
      EXPECT_EQ(got.resources, plain.resources);
      EXPECT_EQ(got.read, plain.read);
      EXPECT_EQ(got.discover, plain.discover);
      EXPECT_EQ(got.opened, plain.opened);
      continue;
    }
    json list = json::parse(got.list);
    EXPECT_EQ(ToolsNamingTheView(list), kWithView);
    // Apart from the view's member every definition is as before.
    for (json& tool : list["result"]["tools"]) tool.erase("_meta");
    EXPECT_EQ(list, json::parse(plain.list));
    const json resources = json::parse(got.resources)["result"]["resources"];
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0]["uri"], kUri);
    EXPECT_EQ(resources[0]["mimeType"], "text/html;profile=mcp-app");
    const json read = json::parse(got.read)["result"]["contents"];
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["uri"], kUri);
    if (!c.modern) {
      json opened = json::parse(got.opened);
      EXPECT_EQ(opened["result"]["capabilities"]["extensions"],
                json({{"io.modelcontextprotocol/ui", json::object()}}));
      opened["result"]["capabilities"].erase("extensions");
      EXPECT_EQ(opened, json::parse(plain.opened));
    } else {
      const json capabilities = json::parse(got.discover)["result"]["capabilities"];
      EXPECT_TRUE(capabilities["extensions"].contains("io.modelcontextprotocol/ui"));
      EXPECT_TRUE(capabilities.contains("resources"));
    }
  }
  // Without the view the modern era has no resources at all, as before.
  EXPECT_NE(modern_plain.read.find("-32601"), std::string::npos) << modern_plain.read;
}

// The waits for a video and for speech show their results in it too, once
// the user has turned them on.
TEST(AppsView, TheWaitsThatShowMediaNameItWhenTheyAreOn) {
  const Session got = Converse({{"TOOLS_EXTRAS", "on"}}, false, kDeclares);
  std::set<std::string> expected = kWithView;
  expected.insert({"wait_for_audio_task", "wait_for_video"});
  EXPECT_EQ(ToolsNamingTheView(json::parse(got.list)), expected);
}

// The view itself: the file of the repository, small, self-contained, with
// the media origins declared and nothing to connect to.
TEST(AppsView, ReadGivesTheWholeFileAndItsPolicy) {
  const std::string file =
      testsupport::ReadBytes(std::string(ORVANE_SOURCE_DIR) + "/view/results.html");
  EXPECT_LE(file.size(), 150u * 1024);
  for (const char* outside : {"<link", "src=\"http", "@import", "url(http"}) {
    EXPECT_EQ(file.find(outside), std::string::npos) << outside;
  }
  struct Setting {
    std::map<std::string, std::string> env;
    json domains;
  };
  e2e::TempDir config;
  testsupport::WriteBytes(
      config.path() + "/config.toml",
      "[ui]\nmedia_domains = [\"https://a.example\", \"https://b.example:8443\"]\n");
  const std::vector<Setting> settings = {
      {{}, json::array({"https:"})},
      {{{"ORVANE_CONFIG", config.path() + "/config.toml"}},
       json::array({"https://a.example", "https://b.example:8443"})},
      {{{"UI_MEDIA_DOMAINS",
         "https://cdn.example.com, http://127.0.0.1:8080 https://*.oss.example"}},
       json::array({"https://cdn.example.com", "http://127.0.0.1:8080", "https://*.oss.example"})},
  };
  for (const Setting& setting : settings) {
    const Session got = Converse(setting.env, false, kDeclares);
    const json content = json::parse(got.read)["result"]["contents"][0];
    EXPECT_EQ(content["mimeType"], "text/html;profile=mcp-app");
    EXPECT_EQ(content["text"], file);
    EXPECT_EQ(content["_meta"]["ui"]["csp"],
              json({{"connectDomains", json::array()}, {"resourceDomains", setting.domains}}));
  }
}

TEST(AppsView, OtherReadsKeepTheirAnswer) {
  e2e::TempDir dir;
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir, {{"SOURCE_DIR", dir.path()}});
  ASSERT_EQ(server->ReadLine(), kBanner);
  ASSERT_TRUE(server->Call(Initialize(kDeclares)).has_value());
  EXPECT_EQ(
      server->Call(
          R"({"jsonrpc":"2.0","id":2,"method":"resources/read","params":{"uri":"ui://orvane/other"}})"),
      R"({"jsonrpc":"2.0","id":2,"error":{"code":-32002,"message":"handler not found for resource URI 'ui://orvane/other': resource not found"}})");
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
}

// A setting the view cannot use stops the start with one line naming it.
TEST(AppsView, UnusableSettingsStopTheStart) {
  std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
      {{{"UI_MODE", "always"}}, R"(ui.mode must be "auto", "on" or "off", not "always")"},
      {{{"UI_MEDIA_DOMAINS", "https://cdn.example.com/media"}},
       R"("https://cdn.example.com/media")"},
      {{{"UI_MEDIA_DOMAINS", "https://a.example;script-src"}}, R"("https://a.example;script-src")"},
      {{{"UI_MEDIA_DOMAINS", "*"}}, R"("*", which is not an origin)"},
  };
  e2e::TempDir config;
  testsupport::WriteBytes(config.path() + "/config.toml", "[ui]\nmedia_domains = 3\n");
  cases.push_back({{{"ORVANE_CONFIG", config.path() + "/config.toml"}},
                   "setting ui.media_domains (variable UI_MEDIA_DOMAINS) must be"});
  for (const auto& [env, message] : cases) {
    e2e::TempDir dir;
    std::map<std::string, std::string> all = env;
    all["SOURCE_DIR"] = dir.path();
    auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir, all);
    EXPECT_EQ(server->Wait(), 1);
    EXPECT_EQ(server->RemainingStdout(), "");
    const std::string err = server->Stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
}

}  // namespace
