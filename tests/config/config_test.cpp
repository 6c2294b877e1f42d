#include "config/config.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
                             "OPENAPI_MAX_REPLY_BYTES"}) {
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
           {"value_that_is_not_text", "openapi.host = 5\n", {}, "", "", ""},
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

TEST_F(ConfigStore, HostIsReadAnewOnEveryCall) {
  std::ofstream(dir_ + "/config.toml") << "openapi.host = \"https://file.example\"\n";
  ASSERT_TRUE(config::Load());
  EXPECT_EQ(config::OpenApiHost(), "https://file.example");
  testsupport::SetEnv("OPENAPI_HOST", "http://127.0.0.1:2");
  EXPECT_EQ(config::OpenApiHost(), "http://127.0.0.1:2");
}

}  // namespace
