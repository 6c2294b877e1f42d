// What the file primitives promise alike on every OS; files_posix_test.cpp and
// files_windows_test.cpp hold what each OS does its own way.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::LockStatus;

TEST(FileLock, ExcludesAnotherHolderUntilReleased) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/x.lock";
  platform::LockAttempt first = platform::LockFile(path, 0ms);
  ASSERT_EQ(first.status, LockStatus::kHeld) << first.error;
  EXPECT_TRUE(first.lock.held());

  // Another holder in the same process is kept out as one in another would be.
  EXPECT_EQ(platform::LockFile(path, 0ms).status, LockStatus::kTimedOut);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::LockFile(path, 100ms).status, LockStatus::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms) << "gave up before the wait";

  platform::FileLock moved = std::move(first.lock);
  EXPECT_FALSE(first.lock.held());
  EXPECT_EQ(platform::LockFile(path, 0ms).status, LockStatus::kTimedOut);
  moved = platform::FileLock();
  EXPECT_EQ(platform::LockFile(path, 0ms).status, LockStatus::kHeld);
}

TEST(FileLock, MissingDirectoryIsUnavailable) {
  testsupport::TempDir dir;
  platform::LockAttempt attempt = platform::LockFile(dir.path() + "/none/x.lock", 1s);
  EXPECT_EQ(attempt.status, LockStatus::kUnavailable);
  EXPECT_FALSE(attempt.lock.held());
  EXPECT_NE(attempt.error.find("x.lock"), std::string::npos) << attempt.error;
}

TEST(FileStamp, FollowsTheFileAndItsReplacement) {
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

TEST(WriteFileAtomically, FailureLeavesTheTargetAndNoTemporaryFile) {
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
