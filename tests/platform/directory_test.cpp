// The probe of a directory, alike on every OS.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::DirectoryFault;

std::string Utf8(const fs::path& path) {
  // u8string gives UTF-8 on every platform, while string() may use the system's own encoding. Its
  // char8_t elements are a separate type from char, hence the copy through iterators.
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
    std::optional<DirectoryFault::Kind> fault;  // none: writable
  };
  // A path below a regular file counts as missing, because nothing exists under that name;
  // kNotDirectory is kept for a name that is itself a file.
  const std::vector<Case> cases = {
      {"plain directory", dir.path(), std::nullopt},
      {"name outside ASCII", Utf8(outside_ascii), std::nullopt},
      {"nothing there", dir.path() + "/none", DirectoryFault::kMissing},
      {"under a missing directory", dir.path() + "/none/deeper", DirectoryFault::kMissing},
      {"a file", file, DirectoryFault::kNotDirectory},
      {"under a file", file + "/deeper", DirectoryFault::kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto probe = platform::ProbeWritableDirectory(c.path);
    // Tests whether a fault is expected at all, not which one it is.
    if (!c.fault) {
      EXPECT_TRUE(probe) << probe.error().text;
    } else if (!probe) {
      EXPECT_EQ(probe.error().kind, *c.fault) << probe.error().text;
    } else {
      ADD_FAILURE() << "writable";
    }
  }
  // Root should hold just the folder and the file created above; a leftover from a probe would
  // make it 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
  // The count above does not look inside subfolders, so this one is checked separately.
  EXPECT_TRUE(fs::is_empty(outside_ascii));
}

}  // namespace
