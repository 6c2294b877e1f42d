// The platform room's files on POSIX systems: whole-file reads, file stamps,
// the atomic write with its cleanup of dead writers' temporary files, and
// file locks.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <utility>

#include "platform/os_shared.hpp"
#include "platform/platform.hpp"
#include "platform/posix_shared.hpp"

namespace platform {
namespace {

using detail::ErrnoText;
using detail::WriteAll;

FileStamp StampFrom(const struct stat& st) {
  auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
  };
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

// Temporary files of one target are "<name>.orvane-tmp-XXXXXX", so that no
// other program's file fits the pattern by accident.
constexpr std::string_view kTempInfix = ".orvane-tmp-";
constexpr std::size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX

struct SplitPath {
  std::string dir;  // "." when the path has no directory part
  std::string name;
};

SplitPath Split(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool IsTempNameOf(std::string_view entry, std::string_view target_name) {
  if (entry.size() != target_name.size() + kTempInfix.size() + kTempSuffixLength) return false;
  if (entry.substr(0, target_name.size()) != target_name) return false;
  if (entry.substr(target_name.size(), kTempInfix.size()) != kTempInfix) return false;
  std::string_view suffix = entry.substr(entry.size() - kTempSuffixLength);
  return std::all_of(suffix.begin(), suffix.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// A writer holds an exclusive lock on its temporary file from creation until
// the rename, so a file of the pattern whose lock is free was left by a
// writer that died. Only regular files this user owns with mkstemp's 0600
// are considered at all.
void RemoveStaleTemps(const SplitPath& target) {
  int dir_fd = ::open(target.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) {
    ::close(dir_fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempNameOf(entry->d_name, target.name)) continue;
    int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    bool ours = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                opened.st_uid == ::geteuid() && (opened.st_mode & 07777) == 0600 &&
                opened.st_nlink == 1 &&
                ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
    if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dir_fd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

enum class WriteStep { kDone, kCreate, kWrite, kRename, kTempGone };

// One attempt: a fresh temporary file, locked at once, filled, synced and
// renamed over the target. The lock goes with the descriptor, after the
// temporary name is gone.
WriteStep WriteOnce(const std::string& path, const SplitPath& target, std::string_view bytes,
                    int& err) {
  err = 0;
  std::string temp = path + std::string(kTempInfix) + std::string(kTempSuffixLength, 'X');
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) {
    err = errno;
    return WriteStep::kCreate;
  }
  WriteStep step = WriteStep::kDone;
  // Blocking: a cleanup that found the file in that instant holds the lock
  // for a moment only.
  if (::flock(fd, LOCK_EX) != 0 || !WriteAll(fd, bytes, err) || ::fsync(fd) != 0) {
    if (err == 0) err = errno;
    step = WriteStep::kWrite;
  } else if (::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    // Another writer's cleanup may have taken the file in the instant
    // between its creation and its lock: the attempt is then repeated.
    bool dir_there = ::access(target.dir.c_str(), F_OK) == 0;
    step = err == ENOENT && dir_there ? WriteStep::kTempGone : WriteStep::kRename;
  }
  if (step != WriteStep::kDone) ::unlink(temp.c_str());
  ::close(fd);
  return step;
}

// A descriptor of a regular file, or why there is none.
struct Opened {
  int fd = -1;
  struct stat st {};
  std::string error;
  bool not_found = false;
};

// Opened without blocking, so that a FIFO or a device under the name cannot
// hold the caller in open() or feed it for ever; only a regular file is kept.
Opened OpenRegular(const std::string& path, int flags, mode_t mode = 0) {
  Opened out;
  out.fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (out.fd < 0) {
    out.not_found = errno == ENOENT;
    out.error = "open " + path + ": " + ErrnoText(errno);
    return out;
  }
  if (::fstat(out.fd, &out.st) != 0 || !S_ISREG(out.st.st_mode)) {
    const bool directory = S_ISDIR(out.st.st_mode);
    out.error = "open " + path + ": " + (directory ? ErrnoText(EISDIR) : "not a regular file");
    ::close(out.fd);
    out.fd = -1;
  }
  return out;
}

std::string TooLargeText(const std::string& path, std::size_t max_bytes) {
  return "read " + path + ": larger than " + std::to_string(max_bytes) + " bytes";
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return StampFrom(st);
}

FileRead ReadFile(const std::string& path, std::size_t max_bytes) {
  FileRead result;
  const Opened file = OpenRegular(path, O_RDONLY);
  if (file.fd < 0) {
    result.error = file.error;
    result.not_found = file.not_found;
    return result;
  }
  const int fd = file.fd;
  result.stamp = StampFrom(file.st);
  if (result.stamp->size > max_bytes) {
    ::close(fd);
    result.error = TooLargeText(path, max_bytes);
    return result;
  }
  result.bytes.reserve(static_cast<std::size_t>(result.stamp->size));
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = "read " + path + ": " + ErrnoText(errno);
      break;
    }
    if (n == 0) break;
    // The file may have grown since it was measured.
    if (static_cast<std::size_t>(n) > max_bytes - result.bytes.size()) {
      result.error = TooLargeText(path, max_bytes);
      break;
    }
    result.bytes.append(chunk, static_cast<size_t>(n));
  }
  if (result.error) std::string().swap(result.bytes);
  ::close(fd);
  return result;
}

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const SplitPath target = Split(path);
  RemoveStaleTemps(target);
  int err = 0;
  WriteStep step = WriteStep::kTempGone;
  for (int attempt = 0; attempt < 3 && step == WriteStep::kTempGone; ++attempt) {
    step = WriteOnce(path, target, bytes, err);
  }
  if (step == WriteStep::kDone) return std::nullopt;
  if (step == WriteStep::kCreate) return "open " + path + ": " + ErrnoText(err);
  return "write " + path + ": " + ErrnoText(err);
}

struct FileLockAccess {
  static FileLock Adopt(int fd) {
    FileLock lock;
    lock.handle_ = fd;
    return lock;
  }
  static std::intptr_t Release(FileLock& lock) {
    return std::exchange(lock.handle_, FileLock::kNone);
  }
};

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(FileLockAccess::Release(other)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
    handle_ = FileLockAccess::Release(other);
  }
  return *this;
}

LockAttempt LockFile(const std::string& path, std::chrono::milliseconds wait) {
  LockAttempt attempt;
  // Read-only suffices for flock, and lets an existing lock file serve in a
  // directory that has become read-only.
  // A FIFO or device under the name is no lock: refused at once, so the
  // caller renews alone as for any unusable lock.
  const Opened file = OpenRegular(path, O_RDONLY | O_CREAT | O_NOFOLLOW, 0600);
  if (file.fd < 0) {
    attempt.error = file.error;
    return attempt;
  }
  const int fd = file.fd;
  int lock_errno = 0;
  const detail::LockTry got = detail::PollLock(wait, [&] {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return detail::LockTry::kHeld;
    if (errno == EWOULDBLOCK || errno == EINTR) return detail::LockTry::kBusy;
    lock_errno = errno;
    return detail::LockTry::kFailed;
  });
  if (got == detail::LockTry::kHeld) {
    attempt.status = LockStatus::kHeld;
    attempt.lock = FileLockAccess::Adopt(fd);
    return attempt;
  }
  if (got == detail::LockTry::kBusy) {
    attempt.status = LockStatus::kTimedOut;
  } else {
    attempt.error = "lock " + path + ": " + ErrnoText(lock_errno);
  }
  ::close(fd);
  return attempt;
}

}  // namespace platform
