// The Windows side of the file primitives: the leftovers of killed writers,
// as the token cache relies on them. What every OS shares (the lock, the
// stamp): files_common_test.cpp.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.hpp"
#include "support/leftover_names.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteBytes;

// Leftovers of killed writes beside the target go with the next write; any
// file that might not be one stays.
TEST(WriteFileAtomicallyWindows, RemovesOnlyItsOwnDeadTemporaryFiles) {
  testsupport::TempDir dir;
  const fs::path d = fs::path(dir.path());
  const fs::path target = d / "cache.json";
  WriteBytes(target, "old");
  const auto& cases = testsupport::kLeftoverNames;
  for (const testsupport::LeftoverName& c : cases) {
    const std::string name = c.name;
    if (name.ends_with("dirdir")) {
      fs::create_directory(d / c.name);
    } else {
      WriteBytes(d / c.name, "partial");
    }
  }
  fs::create_hard_link(d / "cache.json.orvane-tmp-linked", d / "second-name");
  // As a writer holds its file: no sharing of deletion.
  HANDLE live = ::CreateFileW((d / "cache.json.orvane-tmp-locked").wstring().c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(live, INVALID_HANDLE_VALUE);
  // wine reports no link count; there a second name cannot be told.
  BY_HANDLE_FILE_INFORMATION linked{};
  {
    HANDLE h = ::CreateFileW((d / "second-name").wstring().c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ::GetFileInformationByHandle(h, &linked);
    ::CloseHandle(h);
  }
  const bool links_seen = linked.nNumberOfLinks == 2;

  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), "new"));
  ::CloseHandle(live);

  platform::FileRead read = platform::ReadFile(target.string(), 1 << 20);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(read.value().bytes, "new");
  for (const testsupport::LeftoverName& c : cases) {
    if (!links_seen && std::string(c.name).ends_with("linked")) continue;
    EXPECT_EQ(fs::exists(d / c.name), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::exists(d / "second-name"));
}

}  // namespace

#endif  // _WIN32
