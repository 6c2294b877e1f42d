// The Windows side of the file primitives: the lock, the stamp and the
// leftovers of killed writers, as the token cache relies on them.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::LockStatus;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileLockWindows, ExcludesAnotherHolderUntilReleased) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/x.lock";
  platform::LockAttempt first = platform::LockFile(path, 0ms);
  ASSERT_EQ(first.status, LockStatus::kHeld) << first.error;

  // Another handle in the same process is kept out as another process would be.
  EXPECT_EQ(platform::LockFile(path, 0ms).status, LockStatus::kTimedOut);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::LockFile(path, 100ms).status, LockStatus::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms) << "gave up before the wait";

  platform::FileLock moved = std::move(first.lock);
  EXPECT_FALSE(first.lock.held());
  EXPECT_EQ(platform::LockFile(path, 0ms).status, LockStatus::kTimedOut);
  moved = platform::FileLock();
  EXPECT_EQ(platform::LockFile(path, 0ms).status, LockStatus::kHeld);

  platform::LockAttempt missing = platform::LockFile(dir.path() + "/none/x.lock", 1s);
  EXPECT_EQ(missing.status, LockStatus::kUnavailable);
  EXPECT_NE(missing.error.find("x.lock"), std::string::npos) << missing.error;
}

TEST(StampWindows, FollowsTheFileAndItsReplacement) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/cache.json";
  EXPECT_FALSE(platform::StampOf(path).has_value());
  ASSERT_EQ(platform::WriteFileAtomically(path, "one"), std::nullopt);
  platform::FileRead read = platform::ReadFile(path);
  ASSERT_TRUE(read.stamp.has_value()) << read.error.value_or("");
  EXPECT_EQ(platform::StampOf(path), read.stamp);
  EXPECT_EQ(read.stamp->size, 3u);
  EXPECT_GT(read.stamp->modified_ns, 1'600'000'000'000'000'000);  // since 1970, not 1601

  ASSERT_EQ(platform::WriteFileAtomically(path, "two"), std::nullopt);
  std::optional<platform::FileStamp> replaced = platform::StampOf(path);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_NE(replaced->inode, read.stamp->inode) << "a replacement must change the identity";
}

// Leftovers of killed writes beside the target go with the next write; any
// file that might not be one stays.
TEST(WriteFileAtomicallyWindows, RemovesOnlyItsOwnDeadTemporaryFiles) {
  testsupport::TempDir dir;
  const fs::path d = fs::path(dir.path());
  const fs::path target = d / "cache.json";
  WriteFile(target, "old");
  struct Case {
    const char* name;
    bool removed;
  };
  const Case cases[] = {
      {"cache.json.orvane-tmp-a1B2c3", true},   {"cache.json.orvane-tmp-ZZZZZZ", true},
      {"cache.json.orvane-tmp-locked", false},   // a live writer holds it
      {"cache.json.orvane-tmp-linked", false},   // has a second name
      {"cache.json.orvane-tmp-a1B2c3d", false},  // suffix too long
      {"cache.json.orvane-tmp-a1.2c3", false},   // not the temporary alphabet
      {"cache.json.tmp-a1B2c3", false},          // another naming
      {"other.json.orvane-tmp-a1B2c3", false},   // another target's
      {"cache.json.orvane-tmp-dirdir", false},   // a directory
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    if (name.ends_with("dirdir")) {
      fs::create_directory(d / c.name);
    } else {
      WriteFile(d / c.name, "partial");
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

  ASSERT_EQ(platform::WriteFileAtomically(target.string(), "new"), std::nullopt);
  ::CloseHandle(live);

  EXPECT_EQ(platform::ReadFile(target.string()).bytes, "new");
  for (const Case& c : cases) {
    if (!links_seen && std::string(c.name).ends_with("linked")) continue;
    EXPECT_EQ(fs::exists(d / c.name), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::exists(d / "second-name"));
}

TEST(WriteFileAtomicallyWindows, FailureLeavesTheTargetAndNoTemporaryFile) {
  testsupport::TempDir dir;
  const fs::path target = fs::path(dir.path()) / "cache.json";
  fs::create_directory(target);  // the rename over a directory fails
  std::optional<std::string> err = platform::WriteFileAtomically(target.string(), "new");
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("cache.json"), std::string::npos) << *err;
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(dir.path())), fs::directory_iterator()),
            1);
}

}  // namespace

#endif  // _WIN32
