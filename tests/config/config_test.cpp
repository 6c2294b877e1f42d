#include "config/config.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/setting_kinds.hpp"
#include "support/portable.hpp"
#include "support/temp_dir.hpp"

namespace {

// Runs in a directory of its own, so that no config.toml of the developer's
// takes part, and leaves no variable of its own behind.
class ConfigStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    inside_ = std::make_unique<testsupport::WorkingDirScope>(dir_);
    Clear();
  }
  void TearDown() override {
    Clear();
    inside_.reset();
  }
  static void Clear() {
    for (const char* name : {"ORVANE_CONFIG", "OPENAPI_HOST", "TOKEN_CACHE_KEY", "OPENAPI_CA_FILE",
                             "OPENAPI_MAX_REPLY_BYTES", "MCP_BANNER"}) {
      testsupport::UnsetEnv(name);
    }
  }

  testsupport::TempDir temp_;
  std::string dir_;
  std::unique_ptr<testsupport::WorkingDirScope> inside_;
};

struct StoreCase {
  const char* name;
  const char* file;  // ./config.toml; nullptr for none
  std::vector<std::pair<const char*, const char*>> env;
  const char* host;
  const char* key;
  const char* ca_file;
};

// The rows run in turn in one process, as start-ups would in tests: a row
// without a file must not see the file of the row before it.
TEST_F(ConfigStore, FileKeysAndTheirVariables) {
  const char* file =
      "[openapi]\nhost = \"https://file.example\"\nca_file = \"/file/ca.pem\"\n"
      "[token_cache]\nkey = \"file-key\"\n";
  for (const StoreCase& c : std::vector<StoreCase>{
           {"file_only", file, {}, "https://file.example", "file-key", "/file/ca.pem"},
           {"variables_win",
            file,
            {{"OPENAPI_HOST", "http://127.0.0.1:1"},
             {"TOKEN_CACHE_KEY", " env key "},
             {"OPENAPI_CA_FILE", "/env/ca.pem"}},
            "http://127.0.0.1:1",
            " env key ",
            "/env/ca.pem"},
           {"empty_variable_counts_as_unset",
            file,
            {{"OPENAPI_HOST", ""}},
            "https://file.example",
            "file-key",
            "/file/ca.pem"},
           {"no_file", nullptr, {}, "", "", ""},
           {"no_file_variables_only", nullptr, {{"OPENAPI_HOST", "h"}}, "h", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    Clear();
    std::filesystem::remove(dir_ + "/config.toml");
    if (c.file != nullptr) std::ofstream(dir_ + "/config.toml") << c.file;
    for (const auto& [name, value] : c.env) testsupport::SetEnv(name, value);

    ASSERT_TRUE(config::Load());
    EXPECT_EQ(config::OpenApiHost(), c.host);
    EXPECT_EQ(config::Current().token_cache_key, c.key);
    EXPECT_EQ(config::Current().open_api_ca_file, c.ca_file);
    EXPECT_EQ(config::Current().config_file, c.file != nullptr ? "config.toml" : "");
  }
}

// Hosts pass paths in UTF-8; a folder name outside ASCII must not keep the
// named file from opening on any system.
TEST_F(ConfigStore, NamedFileUnderANonAsciiFolder) {
  const std::filesystem::path folder = std::filesystem::path(dir_) / u8"réglages 設定";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  std::ofstream(folder / "settings.toml") << "openapi.host = \"https://named.example\"\n";
  const std::u8string utf8 = (folder / "settings.toml").u8string();
  testsupport::SetEnv("ORVANE_CONFIG", std::string(utf8.begin(), utf8.end()));

  ASSERT_TRUE(config::Load());
  EXPECT_EQ(config::OpenApiHost(), "https://named.example");
  EXPECT_EQ(config::Current().config_file, std::string(utf8.begin(), utf8.end()));
}

TEST_F(ConfigStore, ReplyLimitIsAWholeNumberOfBytesAboveZero) {
  constexpr std::uint64_t kDefault = std::uint64_t{32} << 20;
  struct Case {
    const char* name;
    const char* file;                    // ./config.toml; nullptr for none
    const char* variable;                // OPENAPI_MAX_REPLY_BYTES; nullptr for unset
    std::optional<std::uint64_t> limit;  // nullopt: start-up refused
  } cases[] = {
      {"default", nullptr, nullptr, kDefault},
      {"file integer", "[openapi]\nmax_reply_bytes = 4096\n", nullptr, 4096},
      {"file digits as text", "[openapi]\nmax_reply_bytes = \"4096\"\n", nullptr, 4096},
      {"variable wins", "[openapi]\nmax_reply_bytes = 4096\n", "123", 123},
      {"empty variable counts as unset", "[openapi]\nmax_reply_bytes = 4096\n", "", 4096},
      {"zero", nullptr, "0", std::nullopt},
      {"negative in the file", "[openapi]\nmax_reply_bytes = -1\n", nullptr, std::nullopt},
      {"unit suffix", nullptr, "32MiB", std::nullopt},
      {"blank around digits", nullptr, " 12", std::nullopt},
      {"past 64 bits", nullptr, "18446744073709551616", std::nullopt},
      {"fraction in the file", "[openapi]\nmax_reply_bytes = 1.5\n", nullptr, std::nullopt},
      {"1 GiB", nullptr, "1073741824", std::uint64_t{1} << 30},
      {"one past 1 GiB", nullptr, "1073741825", std::nullopt},
      {"64 GiB in the file", "[openapi]\nmax_reply_bytes = 68719476736\n", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    std::filesystem::remove(dir_ + "/config.toml");
    if (c.file != nullptr) std::ofstream(dir_ + "/config.toml") << c.file;
    if (c.variable != nullptr) testsupport::SetEnv("OPENAPI_MAX_REPLY_BYTES", c.variable);

    base::Status loaded = config::Load();
    if (c.limit) {
      EXPECT_TRUE(loaded);
      EXPECT_EQ(config::Current().open_api_max_reply_bytes, *c.limit);
    } else {
      ASSERT_FALSE(loaded);
      EXPECT_NE(loaded.error().find("max_reply_bytes"), std::string::npos) << loaded.error();
      EXPECT_NE(loaded.error().find("MAX_REPLY_BYTES"), std::string::npos) << loaded.error();
    }
  }
}

TEST_F(ConfigStore, BannerGoesToStdoutOrStderr) {
  using Banner = config::Settings::Banner;
  struct Case {
    const char* name;
    const char* file;              // ./config.toml; nullptr for none
    const char* variable;          // MCP_BANNER; nullptr for unset
    std::optional<Banner> banner;  // nullopt: start-up refused
  } cases[] = {
      {"default", nullptr, nullptr, Banner::kStdout},
      {"file", "[mcp]\nbanner = \"stderr\"\n", nullptr, Banner::kStderr},
      {"variable wins", "[mcp]\nbanner = \"stderr\"\n", "stdout", Banner::kStdout},
      {"empty variable counts as unset", "[mcp]\nbanner = \"stderr\"\n", "", Banner::kStderr},
      {"another word", nullptr, "none", std::nullopt},
      {"case matters", nullptr, "STDERR", std::nullopt},
      {"not a text in the file", "[mcp]\nbanner = 2\n", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    std::filesystem::remove(dir_ + "/config.toml");
    if (c.file != nullptr) std::ofstream(dir_ + "/config.toml") << c.file;
    if (c.variable != nullptr) testsupport::SetEnv("MCP_BANNER", c.variable);

    base::Status loaded = config::Load();
    if (c.banner) {
      EXPECT_TRUE(loaded);
      EXPECT_EQ(config::Current().banner, *c.banner);
    } else {
      ASSERT_FALSE(loaded);
      EXPECT_NE(loaded.error().find("mcp.banner (variable MCP_BANNER)"), std::string::npos)
          << loaded.error();
    }
  }
}

// A value of another TOML type than its setting takes stops the start with
// one line naming the setting, the type it takes and the one found, instead
// of the value being dropped as if unset.
TEST_F(ConfigStore, ValueOfTheWrongTypeIsNamedWithTheTypeWanted) {
  struct Case {
    const char* name;
    const char* file;
    const char* error;  // the whole line; nullptr: loads
  } cases[] = {
      {"eras a number", "[mcp]\neras = 5\n",
       "config file config.toml: setting mcp.eras (variable MCP_ERAS) must be a string, not an "
       "integer (line 2)"},
      {"eras true", "mcp.eras = true\n",
       "config file config.toml: setting mcp.eras (variable MCP_ERAS) must be a string, not a "
       "boolean (line 1)"},
      {"eras an array", "mcp.eras = [\"both\"]\n",
       "config file config.toml: setting mcp.eras (variable MCP_ERAS) must be a string, not an "
       "array (line 1)"},
      {"eras a table", "[mcp.eras]\nvalue = \"both\"\n",
       "config file config.toml: setting mcp.eras (variable MCP_ERAS) must be a string, not a "
       "table (line 1)"},
      {"eras a date", "mcp.eras = 2026-07-28\n",
       "config file config.toml: setting mcp.eras (variable MCP_ERAS) must be a string, not a "
       "date (line 1)"},
      {"CA file true", "[openapi]\nhost = \"https://h\"\nca_file = true\n",
       "config file config.toml: setting openapi.ca_file (variable OPENAPI_CA_FILE) must be a "
       "string, not a boolean (line 3)"},
      {"host a number", "openapi.host = 5\n",
       "config file config.toml: setting openapi.host (variable OPENAPI_HOST) must be a string, "
       "not an integer (line 1)"},
      {"key a date-time", "token_cache.key = 1979-05-27T07:32:00Z\n",
       "config file config.toml: setting token_cache.key (variable TOKEN_CACHE_KEY) must be a "
       "string, not a date-time (line 1)"},
      {"limit a fraction", "openapi.max_reply_bytes = 1.5\n",
       "config file config.toml: setting openapi.max_reply_bytes (variable "
       "OPENAPI_MAX_REPLY_BYTES) must be an integer or a string, not a floating-point number "
       "(line 1)"},
      {"section that is a value", "openapi = \"https://h\"\n",
       "config file config.toml: openapi must be a table, not a string (line 1)"},
      {"every type right",
       "mcp.eras = \"legacy\"\n[openapi]\nhost = \"https://h\"\nca_file = \"/ca.pem\"\n"
       "max_reply_bytes = \"4096\"\n[token_cache]\nkey = \"k\"\n[other]\nanything = 5\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir_ + "/config.toml", std::ios::trunc) << c.file;
    const base::Status loaded = config::Load();
    if (c.error == nullptr) {
      EXPECT_TRUE(loaded) << loaded.error();
    } else {
      EXPECT_FALSE(loaded);
      if (!loaded) {
        EXPECT_EQ(loaded.error(), c.error);
      }
    }
  }
}

// The rule is each row's of the settings table, so a setting added there is
// held to it too: a value that fits no kind, and one of each other kind.
TEST_F(ConfigStore, EverySettingOfTheTableRefusesOtherTypes) {
  const std::vector<std::pair<config::Kind, std::vector<std::string>>> wrong = {
      {config::Kind::kText, {"5", "true", "[\"a\"]"}},
      {config::Kind::kInteger, {"\"5\"", "1.5", "[5]"}},
      {config::Kind::kIntegerOrText, {"1.5", "false", "[5]"}},
      {config::Kind::kBoolean, {"\"true\"", "1"}},
      {config::Kind::kTextList, {"\"a\"", "[\"a\", 5]", "5"}},
      {config::Kind::kTextOrTextList, {"5", "[\"a\", true]"}},
  };
  for (const config::SettingKind& setting : config::kSettingKinds) {
    auto values = std::find_if(wrong.begin(), wrong.end(),
                               [&](const auto& row) { return row.first == setting.kind; });
    ASSERT_NE(values, wrong.end()) << setting.key;
    std::vector<std::string> tried = values->second;
    tried.push_back("1979-05-27");
    for (const std::string& value : tried) {
      SCOPED_TRACE(std::string(setting.key) + " = " + value);
      std::ofstream(dir_ + "/config.toml", std::ios::trunc)
          << setting.key << " = " << value << "\n";
      const base::Status loaded = config::Load();
      EXPECT_FALSE(loaded);
      if (loaded) continue;
      const std::string want = "config file config.toml: setting " + std::string(setting.key);
      EXPECT_EQ(loaded.error().rfind(want, 0), 0u) << loaded.error();
      EXPECT_NE(
          loaded.error().find(" must be " + std::string(config::KindName(setting.kind)) + ", not "),
          std::string::npos)
          << loaded.error();
    }
  }
}

TEST_F(ConfigStore, HostIsReadAnewOnEveryCall) {
  std::ofstream(dir_ + "/config.toml") << "openapi.host = \"https://file.example\"\n";
  ASSERT_TRUE(config::Load());
  EXPECT_EQ(config::OpenApiHost(), "https://file.example");
  testsupport::SetEnv("OPENAPI_HOST", "http://127.0.0.1:2");
  EXPECT_EQ(config::OpenApiHost(), "http://127.0.0.1:2");
}

// A named file that is no small regular file, or TOML that would overflow the
// reader's stack, is one error line at start, never a hang or a crash.
TEST_F(ConfigStore, UnusableFilesAreRefusedAtOnce) {
  std::string deep = "a";
  for (int i = 0; i < 50000; ++i) deep += ".a";
  std::ofstream(dir_ + "/deep.toml") << deep << " = 1\n";
  std::ofstream(dir_ + "/big.toml") << "# " << std::string(std::size_t{1} << 20, 'x') << "\n";
  std::ofstream(dir_ + "/dots.toml") << "host = \"" << std::string(200, '.') << "\" # ........\n"
                                     << "[a.b.c]\nd.e.f = 1.5\n";
  struct Case {
    const char* name;
    std::string path;
    const char* error_part;  // nullptr: loads
  };
  std::vector<Case> cases = {
      {"over 1 MiB", dir_ + "/big.toml", "larger than 1048576 bytes"},
      {"dotted key of 50,001 parts", dir_ + "/deep.toml", "a key of more than 64 parts (line 1)"},
      {"dots in texts and comments", dir_ + "/dots.toml", nullptr},
  };
#ifndef _WIN32
  const std::string fifo = dir_ + "/fifo.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({"FIFO", fifo, "not a regular file"});
  cases.push_back({"/dev/zero", "/dev/zero", "not a regular file"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::SetEnv("ORVANE_CONFIG", c.path);
    auto init = std::async(std::launch::async, [] { return config::Load(); });
    ASSERT_EQ(init.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "hangs";
    const base::Status loaded = init.get();
    if (c.error_part == nullptr) {
      EXPECT_TRUE(loaded) << loaded.error();
    } else {
      ASSERT_FALSE(loaded);
      EXPECT_NE(loaded.error().find(c.error_part), std::string::npos) << loaded.error();
    }
  }
}

}  // namespace
