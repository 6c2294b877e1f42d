// Start-up and the ways the process ends, seen from outside.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/process_fixture.hpp"
#include "support/portable.hpp"

namespace {

using e2e::kBanner;

// One log line: local date and time, a blank, the message.
::testing::AssertionResult IsLogLine(const std::string& stderr_text, const std::string& message) {
  std::regex line(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )" + message + "\n");
  if (std::regex_match(stderr_text, line)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "stderr was: " << stderr_text;
}

const std::string kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
const std::string kPong = R"({"jsonrpc":"2.0","id":1,"result":{}})";

class Lifecycle : public ::testing::Test {
 protected:
  e2e::TempDir dir_;
};

TEST_F(Lifecycle, EndOfInputEndsQuietly) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_);
  ASSERT_EQ(server->ReadLine(), kBanner);
  EXPECT_EQ(server->Call(kPing), kPong);
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(server->RemainingStdout(), "");
  EXPECT_EQ(server->Stderr(), "");
}

TEST_F(Lifecycle, FinalLineWithoutLineFeedIsDropped) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_);
  ASSERT_EQ(server->ReadLine(), kBanner);
  server->Write(kPing);
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(server->RemainingStdout(), "");
  EXPECT_EQ(server->Stderr(), "");
}

// A host may start the server without a standard input; that is no input at
// all, not a wait for a stop signal.
TEST_F(Lifecycle, ClosedStdinIsTheEndOfInput) {
  SKIP_UNDER_WINE(
      "wine opens a file of its own on the free descriptor 0, so the .exe gets "
      "an unreadable handle instead of none");
  testsupport::ServerProcess server({ORVANE_MCP_BINARY, {}, dir_.path(), false, true});
  ASSERT_EQ(server.ReadLine(), kBanner);
  EXPECT_EQ(server.Wait(std::chrono::seconds(3)), 0);
  EXPECT_EQ(server.RemainingStdout(), "");
  EXPECT_EQ(server.Stderr(), "");
}

// The suite itself may run without a standard input; the child's pipes then
// take the low descriptor numbers and must still reach the child.
TEST_F(Lifecycle, HarnessServesWhenTheTestRunsWithoutStdin) {
  int saved = ::dup(STDIN_FILENO);  // -1 when the suite already runs so
  ::close(STDIN_FILENO);
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_);
  if (saved >= 0) {
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
  }
  ASSERT_EQ(server->ReadLine(), kBanner);
  EXPECT_EQ(server->Call(kPing), kPong);
  server->CloseStdin();
  EXPECT_EQ(server->Wait(), 0);
}

// Under wine SIGINT reaches the console control handler; SIGTERM ends the
// process without any handler, so it is left to the Linux build.
std::vector<int> StopSignals() {
  if (testsupport::UnderWine()) return {SIGINT};
  return {SIGTERM, SIGINT};
}

// A call of the test tool that touches `started_file` once it has begun its
// sleep of `ms`.
std::string SleepCall(const std::string& started_file, int ms) {
  return R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"test_sleep","arguments":{"started_file":")" +
         started_file + R"(","ms":)" + std::to_string(ms) + "}}}";
}

// Whether `path` came to exist within ten seconds.
bool AppearsSoon(const std::string& path) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::filesystem::exists(path);
}

TEST_F(Lifecycle, StopSignalWhileIdle) {
  for (int signal_number : StopSignals()) {
    SCOPED_TRACE(signal_number);
    auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_);
    ASSERT_EQ(server->ReadLine(), kBanner);
    ASSERT_EQ(server->Call(kPing), kPong);
    // The answer is out before the server turns to read again; give it time to
    // be waiting, since a stop between two lines ends without the read error.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server->Signal(signal_number);
    EXPECT_EQ(server->ReadLine(), "Server error: context canceled");
    EXPECT_EQ(server->Wait(), 0);
    EXPECT_EQ(server->RemainingStdout(), "");
    EXPECT_TRUE(IsLogLine(server->Stderr(), "Error reading input: context canceled"));
  }
}

// With the banner on standard error, standard output carries answers only,
// from the first byte to the last; the two lines go to standard error as
// they would have gone to standard output.
TEST_F(Lifecycle, BannerOnStandardErrorLeavesStdoutToAnswers) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"MCP_BANNER", "stderr"}});
  ASSERT_EQ(server->Call(kPing), kPong);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server->Signal(StopSignals().front());
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(server->RemainingStdout(), "");
  const std::string err = server->Stderr();
  EXPECT_EQ(err.rfind(std::string(kBanner) + "\n", 0), 0u) << err;
  EXPECT_NE(err.find("\nServer error: context canceled\n"), std::string::npos) << err;
}

TEST_F(Lifecycle, UnknownBannerSettingStopsTheStart) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"MCP_BANNER", "both"}});
  EXPECT_EQ(server->Wait(), 1);
  EXPECT_EQ(server->RemainingStdout(), "");
  EXPECT_TRUE(
      IsLogLine(server->Stderr(),
                R"(setting mcp\.banner \(variable MCP_BANNER\) must be "stdout" or "stderr")"));
}

// The backquoted texts of the README, outside its fenced blocks.
std::set<std::string> QuotedInReadme() {
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/README.md");
  std::string prose;
  bool fenced = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("```")) {
      fenced = !fenced;
      continue;
    }
    // A quote may wrap onto the next line of its paragraph.
    if (!fenced) prose += line + " ";
  }
  std::set<std::string> quoted;
  const std::regex code("`([^`]+)`");
  for (auto it = std::sregex_iterator(prose.begin(), prose.end(), code);
       it != std::sregex_iterator(); ++it) {
    quoted.insert((*it)[1]);
  }
  return quoted;
}

// What the README says reaches stdout is all that does: the banner, JSON-RPC
// lines, and after a stop signal the one line it names.
TEST_F(Lifecycle, StdoutHoldsWhatTheReadmeSaysAfterAStopSignal) {
  const std::set<std::string> quoted = QuotedInReadme();
  ASSERT_TRUE(quoted.count(kBanner)) << "the README names no banner";
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_);
  ASSERT_EQ(server->ReadLine(), kBanner);
  server->WriteLine(R"({"jsonrpc":"2.0","id":7,"method":"subscriptions/listen","params":{"_meta":{)"
                    R"("io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
                    R"("io.modelcontextprotocol/clientCapabilities":{}}}})");
  ASSERT_TRUE(server->ReadLine().has_value());
  ASSERT_EQ(server->Call(kPing), kPong);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server->Signal(StopSignals().front());
  std::vector<std::string> rest;
  while (std::optional<std::string> line = server->ReadLine()) rest.push_back(*line);
  EXPECT_EQ(server->Wait(), 0);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_TRUE(nlohmann::json::accept(rest[0])) << rest[0];
  for (const std::string& line : rest) {
    if (nlohmann::json::accept(line)) continue;
    EXPECT_TRUE(quoted.count(line)) << "the README does not name \"" << line << "\"";
  }
}

TEST_F(Lifecycle, StopSignalDuringACallLetsTheCallFinish) {
  auto server = e2e::Spawn(ORVANE_MCP_TESTTOOLS_BINARY, dir_, e2e::ValidTokenEnv(dir_));
  ASSERT_EQ(server->ReadLine(), kBanner);
  const std::string started = dir_.path() + "/started";
  server->WriteLine(SleepCall(started, 700));
  server->WriteLine(kPing);  // already in the pipe, never handled
  ASSERT_TRUE(AppearsSoon(started)) << server->Stderr();
  server->Signal(StopSignals().front());

  EXPECT_EQ(server->ReadLine(),
            R"({"jsonrpc":"2.0","id":5,"result":{"content":[{"type":"text","text":"slept"}]}})");
  EXPECT_EQ(server->ReadLine(), "Server error: context canceled");
  EXPECT_EQ(server->Wait(), 0);
  EXPECT_EQ(server->RemainingStdout(), "");
  EXPECT_EQ(server->Stderr(), "") << "no read was pending, so no read error";
}

// The first signal waits for the call in hand, however long the open API
// takes; whoever sends a second one wants the process gone now.
TEST_F(Lifecycle, SecondStopSignalEndsTheProcessAtOnce) {
  const int stop = StopSignals().front();
  auto server = e2e::Spawn(ORVANE_MCP_TESTTOOLS_BINARY, dir_, e2e::ValidTokenEnv(dir_));
  ASSERT_EQ(server->ReadLine(), kBanner);
  const std::string started = dir_.path() + "/started";
  server->WriteLine(SleepCall(started, 60000));
  ASSERT_TRUE(AppearsSoon(started)) << server->Stderr();
  server->Signal(stop);
  EXPECT_EQ(server->Wait(std::chrono::milliseconds(500)), std::nullopt)
      << "the call in hand ends first";
  server->Signal(stop);
  EXPECT_EQ(server->Wait(std::chrono::seconds(5)), 128 + stop);
  EXPECT_EQ(server->RemainingStdout(), "");
}

TEST_F(Lifecycle, FailedAnswerWriteIsLoggedAndEndsServing) {
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_);
  ASSERT_EQ(server->ReadLine(), kBanner);
  server->CloseStdout();
  server->WriteLine(kPing);
  EXPECT_EQ(server->Wait(), 0);
  // The system's own words for a closed pipe follow the prefix.
  const std::string cause =
      testsupport::UnderWine() ? "write stdout: .+" : "write /dev/stdout: Broken pipe";
  EXPECT_TRUE(
      IsLogLine(server->Stderr(), "Error handling message: failed to write response: " + cause));
}

struct ConfigCase {
  const char* name;
  const char* file_name;  // made in the working directory; "" for none
  const char* content;    // nullptr: file_name is made a directory
  bool named_by_env;      // ORVANE_CONFIG names the file (or a missing one)
  const char* fault;      // what the line must say is wrong
};

TEST_F(Lifecycle, UnreadableConfigStopsBeforeTheBanner) {
  for (const ConfigCase& c : {
           ConfigCase{"named but missing", "", "", true, "no such file"},
           ConfigCase{"named, not TOML", "settings.toml", "openapi.host = = 1\n", true,
                      "not valid TOML"},
           ConfigCase{"default file, not TOML", "config.toml", "[openapi\nhost='x'\n", false,
                      "not valid TOML"},
           ConfigCase{"named, a directory", "settings.toml", nullptr, true, "Is a directory"},
           ConfigCase{"default file, a directory", "config.toml", nullptr, false, "Is a directory"},
       }) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    std::string path = dir.path() + "/missing.toml";
    if (*c.file_name != '\0') {
      path = dir.path() + "/" + c.file_name;
      if (c.content == nullptr) {
        std::filesystem::create_directory(path);
      } else {
        dir.Write(c.file_name, c.content);
      }
    }
    std::map<std::string, std::string> env;
    if (c.named_by_env) env["ORVANE_CONFIG"] = path;

    auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir, env);
    EXPECT_EQ(server->Wait(), 1);
    EXPECT_EQ(server->RemainingStdout(), "");
    std::string err = server->Stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.named_by_env ? path : std::string("config.toml")), std::string::npos)
        << err;
    EXPECT_NE(err.find(c.fault), std::string::npos) << err;
  }
}

// Named files that would hang the start (a FIFO), feed it without end
// (/dev/zero) or overflow the TOML reader's stack (a key of 50,001 parts).
TEST_F(Lifecycle, ConfigThatCannotBeReadSafelyStopsBeforeTheBanner) {
  std::string deep = "a";
  for (int i = 0; i < 50000; ++i) deep += ".a";
  const std::string deep_file = dir_.Write("deep.toml", deep + " = 1\n");
  std::vector<std::pair<std::string, const char*>> cases = {
      {deep_file, "a key of more than 64 parts"}};
  if (!testsupport::UnderWine()) {
    const std::string fifo = dir_.path() + "/fifo.toml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.emplace_back(fifo, "not a regular file");
    cases.emplace_back("/dev/zero", "not a regular file");
  }
  for (const auto& [path, fault] : cases) {
    SCOPED_TRACE(path);
    auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"ORVANE_CONFIG", path}});
    EXPECT_EQ(server->Wait(), 1);
    EXPECT_EQ(server->RemainingStdout(), "");
    const std::string err = server->Stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(fault), std::string::npos) << err;
  }
}

TEST_F(Lifecycle, ReadableConfigStartsNormally) {
  std::string path = dir_.Write("settings.toml", "[openapi]\nhost = \"http://127.0.0.1:9\"\n");
  auto server = e2e::Spawn(ORVANE_MCP_BINARY, dir_, {{"ORVANE_CONFIG", path}});
  EXPECT_EQ(server->ReadLine(), kBanner);
  EXPECT_EQ(server->Call(kPing), kPong);
}

}  // namespace
