/*
 * Checks the POSIX side of the file primitives on real files: the mode of a lock file, the release
 * of a lock when its holder dies, the sweep of leftover temporary files, and the refusal of names
 * that lead to FIFOs or devices. Each test works in a temporary directory of its own. Calls that
 * might block go through EndsSoon, which runs them on a detached thread, so their results live in
 * shared pointers that outlast a test which has given up waiting.
 */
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
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.hpp"
#include "support/leftover_names.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ReadBytes;

// The stream is a temporary and closes at the end of its statement, so the bytes are written
// before chmod runs. Setting the mode afterwards makes it exact, whatever the umask.
void WriteFile(const fs::path& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

// The exclusion, alike on every OS, is tested in files_common_test.cpp.
TEST(FileLock, LockFileIsOwnerOnly) {
  testsupport::TempDir dir;
  const std::string path = dir.path() + "/x.lock";
  platform::LockAttempt first = platform::LockFile(path, 0ms);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(first.value());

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
    char byte = held && held.value() ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = ::write(ready[1], &byte, 1);
    // The child must not return into gtest, or a second copy of the test run would go on. It keeps
    // the lock until it is killed.
    for (;;) ::pause();
  }
  char byte = 0;
  // Waits for the child's report, so the parent cannot try the lock before the child has it.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  // An attempt has three outcomes: an error reads as false, a timeout is true with an empty value,
  // a held lock is true with a value.
  platform::LockAttempt kept_out = platform::LockFile(path, 0ms);
  EXPECT_TRUE(kept_out && !kept_out.value()) << "not timed out";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has reaped the child, so its descriptors are closed and a wait of zero is enough.
  platform::LockAttempt after = platform::LockFile(path, 0ms);
  EXPECT_TRUE(after && after.value()) << "not held";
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
  std::vector<testsupport::LeftoverName> cases(std::begin(testsupport::kLeftoverNames),
                                               std::end(testsupport::kLeftoverNames));
  cases.push_back({"cache.json.orvane-tmp-mode44", false});  // not mkstemp's 0600
  cases.push_back({"cache.json.orvane-tmp-symlnk", false});  // a link to a file of ours
  for (const testsupport::LeftoverName& c : cases) {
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
  // Plays a live writer. flock conflicts between separate opens even within one process, and the
  // descriptor stays open until the write is over.
  int live = ::open((d / "cache.json.orvane-tmp-locked").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), "new"));
  ::close(live);

  EXPECT_EQ(ReadBytes(target), "new");
  for (const testsupport::LeftoverName& c : cases) {
    // symlink_status looks at the link itself; plain exists() would follow it and report on
    // "pointee".
    EXPECT_EQ(fs::exists(fs::symlink_status(d / c.name)), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::exists(d / "pointee"));
  EXPECT_TRUE(fs::exists(d / "second-name"));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// What the name holds besides a regular file: each would hold a blocking
// open() for ever (a FIFO without a writer) or feed a read without end.
struct Unusual {
  const char* name;
  std::string path;
};

std::vector<Unusual> UnusualFiles(const std::string& dir) {
  const std::string fifo = dir + "/fifo";
  // EXPECT, because ASSERT can only be used in a function returning void.
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::error_code ec;
  fs::create_symlink(fifo, dir + "/to-fifo", ec);
  fs::create_symlink("/dev/zero", dir + "/to-zero", ec);
  return {{"FIFO", fifo},
          {"symlink to a FIFO", dir + "/to-fifo"},
          {"/dev/zero", "/dev/zero"},
          {"symlink to /dev/zero", dir + "/to-zero"},
          {"/dev/urandom", "/dev/urandom"}};
}

// Runs `step` on a thread of its own and says whether it ended within the
// bound; a step that hangs is left behind rather than hanging the test.
template <typename Step>
bool EndsSoon(Step step) {
  // Shared with the thread, since a step that hangs may reach set_value after this function has
  // returned.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread([done, step] {
    step();
    done->set_value();
  }).detach();
  return ended.wait_for(5s) == std::future_status::ready;
}

TEST(ReadFile, AnythingButARegularFileIsRefusedAtOnce) {
  testsupport::TempDir dir;
  for (const Unusual& u : UnusualFiles(dir.path())) {
    SCOPED_TRACE(u.name);
    // Starts as a success, so the refusal checked below can only come from ReadFile.
    auto read = std::make_shared<platform::FileRead>(platform::FileBytes{});
    ASSERT_TRUE(EndsSoon([read, path = u.path] { *read = platform::ReadFile(path, 1 << 20); }));
    ASSERT_FALSE(*read);
    EXPECT_NE(read->error().text.find("not a regular file"), std::string::npos)
        << read->error().text;
    EXPECT_FALSE(read->error().not_found);
  }
}

TEST(FileLock, AnythingButARegularFileIsUnavailableAtOnce) {
  testsupport::TempDir dir;
  for (const Unusual& u : UnusualFiles(dir.path())) {
    if (u.path.find("/dev/") == 0) continue;  // not ours to lock
    SCOPED_TRACE(u.name);
    auto attempt = std::make_shared<platform::LockAttempt>(std::nullopt);
    // The lock's own wait of 1s lies well under the 5s bound. Merely timing out would leave a true
    // attempt, so the check below demands an error.
    ASSERT_TRUE(EndsSoon([attempt, path = u.path] { *attempt = platform::LockFile(path, 1s); }));
    EXPECT_FALSE(*attempt) << "not refused";
  }
}

}  // namespace
