// The command line: what a person sees before wiring the server into a host.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/crypto/aes_gcm.hpp"
#include "e2e/process_fixture.hpp"
#include "e2e/source_dir_fixture.hpp"
#include "support/fake_open_api.hpp"

namespace {

constexpr const char* kSecret = "cli-app-secret-value";
constexpr const char* kKey = "cli-cache-key-24-bytes!!";
constexpr const char* kToken = "cli-access-token-value";
const std::string kUserInfo =
    R"({"code":0,"msg":"ok","data":{"name":"cli-account","id":"u-7","custom_person_nums":1}})";

struct Outcome {
  std::optional<int> status;
  std::string out;
  std::string err;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { AnswerEveryCall(); }

  void AnswerEveryCall() {
    api_.ReplyToken(kToken, static_cast<long long>(std::time(nullptr)) + 7200);
    api_.Reply("GET", "/open/v1/user_info", testsupport::Answer(kUserInfo));
  }

  // The base environment of a working setup, changed by `changes`: a value
  // replaces, nullopt removes.
  std::map<std::string, std::string> Env(
      const std::map<std::string, std::optional<std::string>>& changes) const {
    std::map<std::string, std::string> env = {
        {"APP_ID", "cli-app"},       {"APP_SECRET", kSecret},
        {"SOURCE_DIR", dir_.path()}, {"OPENAPI_HOST", api_.BaseUrl()},
        {"TOKEN_CACHE_KEY", kKey},
    };
    for (const auto& [name, value] : changes) {
      if (value) {
        env[name] = *value;
      } else {
        env.erase(name);
      }
    }
    return env;
  }

  Outcome Start(std::vector<std::string> args,
                const std::map<std::string, std::optional<std::string>>& changes = {}) {
    testsupport::ServerProcess::Options options{ORVANE_MCP_BINARY, Env(changes), dir_.path()};
    options.args = std::move(args);
    testsupport::ServerProcess process(options);
    Outcome run;
    run.status = process.Wait(std::chrono::seconds(30));
    run.out = process.RemainingStdout();
    run.err = process.Stderr();
    return run;
  }

  static void ExpectNoSecret(const Outcome& run) {
    for (const char* secret : {kSecret, kKey, kToken}) {
      EXPECT_EQ(run.out.find(secret), std::string::npos) << secret << " on stdout:\n" << run.out;
      EXPECT_EQ(run.err.find(secret), std::string::npos) << secret << " on stderr:\n" << run.err;
    }
  }

  testsupport::FakeOpenApi api_;
  e2e::TempDir dir_;
};

TEST_F(CommandLine, VersionNamesTheServerAsItIntroducesItselfToClients) {
  const Outcome run = Start({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "orvane-mcp 1.0.0 (Orvane MCP Server)\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CommandLine, HelpGivesTheUsageAndEverySetting) {
  for (const char* flag : {"--help", "-h"}) {
    const Outcome run = Start({flag});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: orvane-mcp", 0), 0u) << run.out;
    for (const char* setting :
         {"APP_ID", "APP_SECRET", "SOURCE_DIR", "ENV", "ORVANE_CONFIG", "OPENAPI_HOST",
          "TOKEN_CACHE_KEY", "OPENAPI_CA_FILE", "TOOLS_EXTRAS", "wait_for_video", "UPLOAD_ROOTS",
          "upload.roots", "UPLOAD_MAX_BYTES", "upload.max_bytes", "UI_MODE", "UI_MEDIA_DOMAINS",
          "--check"}) {
      EXPECT_NE(run.out.find(setting), std::string::npos) << setting;
    }
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CommandLine, AnythingElseIsAUsageErrorAndNeverStartsTheServer) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"check"}, {""}, {"--check", "--version"}, {"--version", "extra"}, {"-"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome run = Start(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("usage: orvane-mcp", 0), 0u) << run.err;
  }
  EXPECT_TRUE(api_.Requests().empty());
}

TEST_F(CommandLine, CheckPassesOnAWorkingSetupAndLeavesATokenCached) {
  const Outcome run = Start({"--check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  const std::vector<std::string> names = {
      "config file:",      "banner:",       "results view:",    "application:",
      "open API address:", "CA store:",     "token cache key:", "SOURCE_DIR:",
      "tools extras:",     "access token:", "get_user_info:"};
  ASSERT_EQ(lines.size(), names.size()) << run.out;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("ok  ", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(names[i]), std::string::npos) << lines[i];
  }
  EXPECT_NE(run.out.find("cli-account"), std::string::npos);
  EXPECT_NE(run.out.find("ok    tools extras: off: the standard tools only"), std::string::npos);
  ExpectNoSecret(run);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/access_token.json"));
  EXPECT_EQ(api_.RequestsTo("/open/v1/access_token").size(), 1u);
  EXPECT_EQ(api_.RequestsTo("/open/v1/user_info").size(), 1u);
  // The write probe leaves nothing behind: only the cache and its renewal lock stay.
  std::set<std::string> names_left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    names_left.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names_left, (std::set<std::string>{"access_token.json", "access_token.json.lock"}));
  const Outcome extras = Start({"--check"}, {{"TOOLS_EXTRAS", "on"}});
  EXPECT_EQ(extras.status, 0) << extras.out;
  EXPECT_NE(
      extras.out.find("ok    tools extras: on: wait_for_audio_task, wait_for_customised_audio, "
                      "wait_for_customised_person, wait_for_video\n"),
      std::string::npos)
      << extras.out;
}

// A SOURCE_DIR named outside ASCII, as a user's folder often is: the check
// probes it as the server's token cache opens it, so where the server keeps
// its token the check passes, on every system.
TEST_F(CommandLine, CheckAndTheServerAgreeOnASourceDirOutsideAscii) {
  for (const std::string name : {"réglages", "令牌 缓存"}) {
    SCOPED_TRACE(name);
    const std::string source_dir = dir_.path() + "/" + name;
    ASSERT_TRUE(std::filesystem::create_directory(source_dir));
    api_.ClearRequests();
    {
      e2e::TempDir cwd;
      auto server = e2e::Spawn(ORVANE_MCP_BINARY, cwd, Env({{"SOURCE_DIR", source_dir}}));
      ASSERT_EQ(server->ReadLine(), e2e::kBanner);
      const auto answer = server->Call(
          R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_user_info"}})");
      ASSERT_TRUE(answer.has_value());
      EXPECT_NE(answer->find("cli-account"), std::string::npos) << *answer;
      EXPECT_EQ(answer->find("isError"), std::string::npos) << *answer;
    }
    EXPECT_TRUE(std::filesystem::exists(source_dir + "/access_token.json"));

    const Outcome run = Start({"--check"}, {{"SOURCE_DIR", source_dir}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("ok    SOURCE_DIR: " + source_dir + " is writable\n"), std::string::npos)
        << run.out;
    // The check took the token the server cached there.
    EXPECT_EQ(api_.RequestsTo("/open/v1/access_token").size(), 1u);
    EXPECT_EQ(api_.RequestsTo("/open/v1/user_info").size(), 2u);
  }
}

TEST_F(CommandLine, CheckReadsAValidCachedTokenWithoutFetchingOne) {
  ASSERT_EQ(Start({"--check"}).status, 0);
  api_.ClearRequests();
  const Outcome run = Start({"--check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(api_.RequestsTo("/open/v1/access_token").empty());
  ExpectNoSecret(run);
}

// A setting that is wrong, the check line that must name it, and what that
// line must say.
struct FaultCase {
  std::string what;
  std::map<std::string, std::optional<std::string>> changes;
  std::string line_start;
  std::string says;
};

TEST_F(CommandLine, CheckNamesEachFaultAndHowToFixIt) {
  const std::string missing_dir = dir_.path() + "/missing";
  const std::string plain_file = dir_.Write("plain", "x");
  const std::string bad_toml = dir_.Write("bad.toml", "[openapi\n");
  const std::string eras_number = dir_.Write("eras.toml", "[mcp]\neras = 5\n");
  const std::string host_number = dir_.Write("host.toml", "openapi.host = 5\n");
  const std::vector<FaultCase> cases = {
      {"named config file missing",
       {{"ORVANE_CONFIG", dir_.path() + "/none.toml"}},
       "FAIL  config file:",
       "no such file"},
      {"config file not TOML",
       {{"ORVANE_CONFIG", bad_toml}},
       "FAIL  config file:",
       "not valid TOML"},
      {"setting of the wrong type",
       {{"ORVANE_CONFIG", eras_number}},
       "FAIL  config file:",
       "setting mcp.eras (variable MCP_ERAS) must be a string, not an integer (line 2)"},
      {"address of the wrong type, no variable",
       {{"ORVANE_CONFIG", host_number}, {"OPENAPI_HOST", std::nullopt}},
       "FAIL  config file:",
       "setting openapi.host (variable OPENAPI_HOST) must be a string, not an integer (line 1)"},
      {"view mode unknown",
       {{"UI_MODE", "always"}},
       "FAIL  results view:",
       R"(ui.mode must be "auto", "on" or "off", not "always")"},
      {"media domain with a path",
       {{"UI_MEDIA_DOMAINS", "https://cdn.example.com/media"}},
       "FAIL  results view:",
       "not an origin such as https://media.example.com"},
      {"no secret", {{"APP_SECRET", std::nullopt}}, "FAIL  application:", "APP_SECRET not set"},
      {"no id or secret",
       {{"APP_ID", std::nullopt}, {"APP_SECRET", std::nullopt}},
       "FAIL  application:",
       "APP_ID and APP_SECRET not set"},
      {"no address",
       {{"OPENAPI_HOST", std::nullopt}},
       "FAIL  open API address:",
       "set OPENAPI_HOST"},
      {"address without scheme",
       {{"OPENAPI_HOST", "127.0.0.1:1"}},
       "FAIL  open API address:",
       "not an http:// or https:// address"},
      {"scheme only",
       {{"OPENAPI_HOST", "https://"}},
       "FAIL  open API address:",
       "not an http:// or https:// address"},
      {"no key", {{"TOKEN_CACHE_KEY", std::nullopt}}, "FAIL  token cache key:", "not set"},
      {"short key",
       {{"TOKEN_CACHE_KEY", "ten-bytes!"}},
       "FAIL  token cache key:",
       "10 bytes; set TOKEN_CACHE_KEY"},
      {"missing SOURCE_DIR", {{"SOURCE_DIR", missing_dir}}, "FAIL  SOURCE_DIR:", "does not exist"},
      {"SOURCE_DIR is a file",
       {{"SOURCE_DIR", plain_file}},
       "FAIL  SOURCE_DIR:",
       "not a directory"},
      {"CA file missing",
       {{"OPENAPI_CA_FILE", missing_dir + ".pem"}},
       "FAIL  CA file:",
       "cannot be read"},
      {"nothing listens",
       {{"OPENAPI_HOST", "http://127.0.0.1:1"}},
       "FAIL  access token:",
       "check APP_ID"},
      {"address with a query",
       {{"OPENAPI_HOST", api_.BaseUrl() + "/?x=1"}},
       "FAIL  open API address:",
       "takes no query"},
      {"address with a fragment",
       {{"OPENAPI_HOST", api_.BaseUrl() + "#top"}},
       "FAIL  open API address:",
       "takes no query (\"?\") or fragment"},
      {"CA file is a directory",
       {{"OPENAPI_CA_FILE", dir_.path()}},
       "FAIL  CA file:",
       "cannot be read"},
      {"extras neither on nor off",
       {{"TOOLS_EXTRAS", "1"}},
       "FAIL  tools extras:",
       "tools.extras must be \"off\" or \"on\", not \"1\"; set TOOLS_EXTRAS"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Start({"--check"}, c.changes);
    EXPECT_EQ(run.status, 1);
    const auto at = run.out.find(c.line_start);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    // What needs the failed setting is skipped, never reported as passed.
    EXPECT_EQ(run.out.find("ok  get_user_info"), std::string::npos) << run.out;
    ExpectNoSecret(run);
  }
  EXPECT_TRUE(api_.RequestsTo("/open/v1/user_info").empty());
}

// Each upload folder gets its line, the first named as the one relative paths
// start at, and the size cap one more; a missing folder fails the check
// without keeping the token checks from running.
TEST_F(CommandLine, CheckReportsEachUploadFolderAndTheSizeCap) {
  const std::string folder = dir_.path() + "/up";
  std::filesystem::create_directories(folder);
  const std::string missing = dir_.path() + "/gone";
  const std::string separator = testsupport::UnderWine() ? ";" : ":";
  const Outcome run = Start({"--check"}, {{"UPLOAD_ROOTS", folder + separator + missing},
                                          {"UPLOAD_MAX_BYTES", "1048576"},
                                          {"TOOLS_EXTRAS", "on"}});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("ok    upload folder (relative paths start here): " + folder),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("FAIL  upload folder: " + missing + " does not exist"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("ok    upload size cap: 1048576 bytes"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ok    get_user_info"), std::string::npos) << run.out;
}

// Permission bits alone would pass a read-only mount, and root writes past
// them: only a file actually made there tells.
TEST_F(CommandLine, CheckNamesASourceDirWhereNoFileCanBeMade) {
  const std::string source_dir = dir_.path() + "/read-only";
  ASSERT_TRUE(std::filesystem::create_directory(source_dir));
  e2e::ReadOnlyDir read_only(source_dir);
  if (!read_only.ok()) GTEST_SKIP() << "no read-only directory can be made here";
  const Outcome run = Start({"--check"}, {{"SOURCE_DIR", source_dir}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("FAIL  SOURCE_DIR: " + source_dir +
                         ": cannot create a file there; make it writable for this user\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("skip  access token:"), std::string::npos) << run.out;
}

TEST_F(CommandLine, CheckReportsTheOpenApisRefusals) {
  struct Refusal {
    std::string method;
    std::string path;
    std::string line_start;
  };
  for (const Refusal& r :
       {Refusal{"POST", "/open/v1/access_token", "FAIL  access token: 应用不存在"},
        Refusal{"GET", "/open/v1/user_info", "FAIL  get_user_info: 应用不存在"}}) {
    SCOPED_TRACE(r.path);
    AnswerEveryCall();
    api_.Reply(r.method, r.path, testsupport::Answer(R"({"code":40101,"msg":"应用不存在"})"));
    const Outcome run = Start({"--check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(r.line_start), std::string::npos) << run.out;
    ExpectNoSecret(run);
  }
}

TEST_F(CommandLine, CheckNamesACacheSealedWithAnotherKey) {
  const std::string reply = R"({"code":0,"msg":"ok","data":{"access_token":")" +
                            std::string(kToken) + R"(","expire_in":)" +
                            std::to_string(std::time(nullptr) + 3600) + "}}";
  dir_.Write("access_token.json", common::crypto::Seal("another-key-of-24-bytes!", reply).value());
  const Outcome run = Start({"--check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("FAIL  access token:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("skip  get_user_info:"), std::string::npos) << run.out;
  ExpectNoSecret(run);
}

TEST_F(CommandLine, CheckNeverShowsThePasswordOfTheAddress) {
  const std::string host = "http://user:address-password@127.0.0.1:" + std::to_string(api_.Port());
  const Outcome run = Start({"--check"}, {{"OPENAPI_HOST", host}});
  EXPECT_NE(run.out.find("open API address: http://user:***@127.0.0.1:"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("address-password"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("address-password"), std::string::npos) << run.err;
}

// Whatever a setting holds, the check's lines stay its own: a password of
// any length is masked, and a line break inside a value cannot start a line
// that reads like a verdict.
TEST_F(CommandLine, CheckLinesCannotBeForgedAndMaskEveryPassword) {
  const std::string address = "http://user:pw@127.0.0.1:" + std::to_string(api_.Port());
  const Outcome masked = Start({"--check"}, {{"OPENAPI_HOST", address}});
  EXPECT_NE(masked.out.find("open API address: http://user:***@127.0.0.1:"), std::string::npos)
      << masked.out;
  EXPECT_EQ(masked.out.find(":pw@"), std::string::npos) << masked.out;

  for (const char* name : {"APP_ID", "OPENAPI_HOST"}) {
    SCOPED_TRACE(name);
    const std::string forged = "\nok  get_user_info: forged";
    const std::string value = (std::string(name) == "APP_ID" ? "cli-app" : api_.BaseUrl()) + forged;
    const Outcome run = Start({"--check"}, {{name, value}});
    for (const std::string& line : Lines(run.out)) {
      EXPECT_EQ(line.rfind("ok  get_user_info: forged", 0), std::string::npos) << run.out;
    }
    EXPECT_NE(run.out.find("\\nok  get_user_info: forged"), std::string::npos) << run.out;
  }
}

}  // namespace
