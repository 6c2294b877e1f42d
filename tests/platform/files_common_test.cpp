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

// An attempt has three outcomes: an error, a wait that ran out (a value with no lock in it) and a
// lock. The tests run from the outside in, because the inner values may be read only once the
// outer ones are there.
bool Held(const platform::LockAttempt& attempt) {
  return attempt && attempt.value() && attempt.value()->held();
}
// An attempt that failed with an error gives false here, so a lock file that cannot be opened does
// not pass for one that is held.
bool TimedOut(const platform::LockAttempt& attempt) {
  return attempt && !attempt.value();
}

TEST(FileLock, ExcludesAnotherHolderUntilReleased) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/x.lock";
  platform::LockAttempt first = platform::LockFile(path, 0ms);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(first.value());
  EXPECT_TRUE(first.value()->held());

  // Another holder in the same process is kept out as one in another would be.
  EXPECT_TRUE(TimedOut(platform::LockFile(path, 0ms)));
  // The steady clock keeps a change of the system time from bending the measured wait.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(TimedOut(platform::LockFile(path, 100ms)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms) << "gave up before the wait";

  // The move empties the source but does not unlock the path. The lock goes only when an empty
  // FileLock is assigned over `moved`.
  platform::FileLock moved = std::move(*first.value());
  EXPECT_FALSE(first.value()->held());
  EXPECT_TRUE(TimedOut(platform::LockFile(path, 0ms)));
  moved = platform::FileLock();
  EXPECT_TRUE(Held(platform::LockFile(path, 0ms)));
}

TEST(FileLock, MissingDirectoryIsUnavailable) {
  testsupport::TempDir dir;
  platform::LockAttempt attempt = platform::LockFile(dir.path() + "/none/x.lock", 1s);
  // A wait that ran out would carry a value and fail this line, so the missing directory has to
  // come back as an error.
  ASSERT_FALSE(attempt);
  EXPECT_NE(attempt.error().find("x.lock"), std::string::npos) << attempt.error();
}

TEST(FileStamp, FollowsTheFileAndItsReplacement) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/cache.json";
  EXPECT_FALSE(platform::StampOf(path).has_value());
  ASSERT_TRUE(platform::WriteFileAtomically(path, "one"));
  platform::FileRead read = platform::ReadFile(path, 1 << 20);
  ASSERT_TRUE(read) << read.error().text;
  const std::optional<platform::FileStamp>& stamp = read.value().stamp;
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(platform::StampOf(path), stamp);
  EXPECT_EQ(stamp->size, 3u);
  // 1.6e18 ns is 1.6e9 seconds, a moment in 2020. A raw Windows count of 100 ns ticks since 1601
  // is about 1.3e17 and would fail.
  EXPECT_GT(stamp->modified_ns, 1'600'000'000'000'000'000);  // since 1970, not 1601

  ASSERT_TRUE(platform::WriteFileAtomically(path, "two"));
  std::optional<platform::FileStamp> replaced = platform::StampOf(path);
  ASSERT_TRUE(replaced.has_value());
  // "two" is as long as "one", and two quick writes may share a time, so the inode has to tell
  // them apart.
  EXPECT_NE(replaced->inode, stamp->inode) << "a replacement must change the identity";
}

TEST(WriteFileAtomically, FailureLeavesTheTargetAndNoTemporaryFile) {
  testsupport::TempDir dir;
  const fs::path target = fs::path(dir.path()) / "cache.json";
  fs::create_directory(target);  // the rename over a directory fails
  base::Status written = platform::WriteFileAtomically(target.string(), "new");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("cache.json"), std::string::npos) << written.error();
  // The one entry left is the directory that stood in the way.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(dir.path())), fs::directory_iterator()),
            1);
}

TEST(ReadFile, TakesRegularFilesUpToTheLimit) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/f";
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string(100, 'x')));
  // The limit is inclusive: the 100-byte file passes at 100 and fails at 99. `not_found` separates
  // a missing path from one that exists but cannot be read as a file.
  struct Case {
    const char* name;
    std::string path;
    std::size_t limit;
    const char* error_part;  // nullptr: read whole
    bool not_found;
  } cases[] = {
      {"at the limit", path, 100, nullptr, false},
      {"one over", path, 99, "larger than 99 bytes", false},
      {"a directory", dir.path(), 1 << 20, "open ", false},
      {"missing", dir.path() + "/none", 1 << 20, "open ", true},
      {"missing directory", dir.path() + "/none/f", 1 << 20, "open ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FileRead read = platform::ReadFile(c.path, c.limit);
    if (c.error_part == nullptr) {
      ASSERT_TRUE(read) << read.error().text;
      EXPECT_EQ(read.value().bytes, std::string(100, 'x'));
    } else {
      ASSERT_FALSE(read);
      EXPECT_NE(read.error().text.find(c.error_part), std::string::npos) << read.error().text;
      EXPECT_EQ(read.error().not_found, c.not_found);
    }
  }
}

}  // namespace
