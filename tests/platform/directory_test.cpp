// The probe of a directory, alike on every OS.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::DirectoryAccess;

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(ProbeWritableDirectory, TellsWhatIsUnderTheNameAndLeavesNothingBehind) {
  testsupport::TempDir dir;
  const fs::path root(dir.path());
  // Hosts pass paths in UTF-8; a folder name outside ASCII is found as the
  // other file functions find it.
  const fs::path outside_ascii = root / u8"réglages 令牌";
  ASSERT_TRUE(fs::create_directory(outside_ascii));
  const std::string file = dir.Write("plain", "x");
  struct Case {
    std::string what;
    std::string path;
    DirectoryAccess access;
  };
  const std::vector<Case> cases = {
      {"plain directory", dir.path(), DirectoryAccess::kWritable},
      {"name outside ASCII", Utf8(outside_ascii), DirectoryAccess::kWritable},
      {"nothing there", dir.path() + "/none", DirectoryAccess::kMissing},
      {"under a missing directory", dir.path() + "/none/deeper", DirectoryAccess::kMissing},
      {"a file", file, DirectoryAccess::kNotDirectory},
      {"under a file", file + "/deeper", DirectoryAccess::kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::DirectoryProbe probe = platform::ProbeWritableDirectory(c.path);
    EXPECT_EQ(probe.access, c.access) << probe.error;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::is_empty(outside_ascii));
}

}  // namespace
