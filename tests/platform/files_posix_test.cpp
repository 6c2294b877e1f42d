#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
using testsupport::ReadBytes;

void WriteFile(const fs::path& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

// The exclusion, alike on every OS, is tested in files_common_test.cpp.
TEST(FileLock, LockFileIsOwnerOnly) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/x.lock";
  platform::LockAttempt first = platform::LockFile(path, 0ms);
  ASSERT_EQ(first.status, LockStatus::kHeld) << first.error;

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileLock, HolderKilledReleasesTheLock) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/x.lock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::LockAttempt held = platform::LockFile(path, 0ms);
    char byte = held.status == LockStatus::kHeld ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = ::write(ready[1], &byte, 1);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(platform::LockFile(path, 0ms).status, LockStatus::kTimedOut);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(platform::LockFile(path, 0ms).status, LockStatus::kHeld);
  ::close(ready[0]);
  ::close(ready[1]);
}

// Leftovers of killed writes beside the target go with the next write; any
// file that might not be one stays.
TEST(WriteFileAtomically, RemovesOnlyItsOwnDeadTemporaryFiles) {
  testsupport::TempDir dir;
  const fs::path d = dir.path();
  const fs::path target = d / "cache.json";
  WriteFile(target, "old", 0600);
  struct Case {
    const char* name;
    bool removed;
  };
  const Case cases[] = {
      {"cache.json.orvane-tmp-a1B2c3", true},   {"cache.json.orvane-tmp-ZZZZZZ", true},
      {"cache.json.orvane-tmp-locked", false},   // a live writer holds it
      {"cache.json.orvane-tmp-mode44", false},   // not mkstemp's 0600
      {"cache.json.orvane-tmp-linked", false},   // has a second name
      {"cache.json.orvane-tmp-a1B2c3d", false},  // suffix too long
      {"cache.json.orvane-tmp-a1.2c3", false},   // not mkstemp's alphabet
      {"cache.json.tmp-a1B2c3", false},          // another naming
      {"other.json.orvane-tmp-a1B2c3", false},   // another target's
      {"cache.json.orvane-tmp-dirdir", false},   // a directory
      {"cache.json.orvane-tmp-symlnk", false},   // a link to a file of ours
  };
  for (const Case& c : cases) {
    const fs::path p = d / c.name;
    const std::string name = c.name;
    if (name.ends_with("dirdir")) {
      fs::create_directory(p);
    } else if (name.ends_with("symlnk")) {
      WriteFile(d / "pointee", "p", 0600);
      fs::create_symlink(d / "pointee", p);
    } else {
      WriteFile(p, "partial", name.ends_with("mode44") ? 0644 : 0600);
    }
  }
  fs::create_hard_link(d / "cache.json.orvane-tmp-linked", d / "second-name");
  int live = ::open((d / "cache.json.orvane-tmp-locked").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  ASSERT_EQ(platform::WriteFileAtomically(target.string(), "new"), std::nullopt);
  ::close(live);

  EXPECT_EQ(ReadBytes(target), "new");
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(fs::symlink_status(d / c.name)), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::exists(d / "pointee"));
  EXPECT_TRUE(fs::exists(d / "second-name"));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
