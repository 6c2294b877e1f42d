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

FileStamp detail::StampFrom(const struct stat& st) {
  auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
  };
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

namespace {

using detail::ErrnoText;
using detail::WriteAll;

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

std::string WriteText(const std::string& path, int err) {
  return "write " + path + ": " + ErrnoText(err);
}

// Fills the locked temporary file `fd`, syncs it and renames it over the
// target. False when the temporary file was gone at the rename: another
// writer's cleanup may have taken it in the instant between its creation and
// its lock, and the attempt is then repeated.
base::Result<bool> FillAndRename(int fd, const std::string& temp, const std::string& path,
                                 const SplitPath& target, std::string_view bytes) {
  // Blocking: a cleanup that found the file in that instant holds the lock
  // for a moment only.
  if (::flock(fd, LOCK_EX) != 0) return base::Fail(WriteText(path, errno));
  if (base::Status written = WriteAll(fd, bytes); !written) {
    return base::Fail("write " + path + ": " + written.error());
  }
  if (::fsync(fd) != 0) return base::Fail(WriteText(path, errno));
  if (::rename(temp.c_str(), path.c_str()) == 0) return true;
  const int err = errno;
  const bool dir_there = ::access(target.dir.c_str(), F_OK) == 0;
  if (err == ENOENT && dir_there) return false;
  return base::Fail(WriteText(path, err));
}

// One attempt: a fresh temporary file, locked at once, filled, synced and
// renamed over the target; false when it is to be repeated. The lock goes
// with the descriptor, after the temporary name is gone.
base::Result<bool> WriteOnce(const std::string& path, const SplitPath& target,
                             std::string_view bytes) {
  std::string temp = path + std::string(kTempInfix) + std::string(kTempSuffixLength, 'X');
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) return base::Fail("open " + path + ": " + ErrnoText(errno));
  base::Result<bool> renamed = FillAndRename(fd, temp, path, target, bytes);
  if (!renamed || !renamed.value()) ::unlink(temp.c_str());
  ::close(fd);
  return renamed;
}

// A descriptor of a regular file.
struct Opened {
  int fd = -1;
  struct stat st {};
};

base::Failure<ReadError> Unusable(std::string text) {
  return base::Fail(ReadError{std::move(text), false});
}

// Opened without blocking, so that a FIFO or a device under the name cannot
// hold the caller in open() or feed it for ever; only a regular file is kept.
base::Result<Opened, ReadError> OpenRegular(const std::string& path, int flags, mode_t mode = 0) {
  Opened out;
  out.fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (out.fd < 0) {
    const int err = errno;
    return base::Fail(ReadError{"open " + path + ": " + ErrnoText(err), err == ENOENT});
  }
  if (::fstat(out.fd, &out.st) != 0 || !S_ISREG(out.st.st_mode)) {
    const bool directory = S_ISDIR(out.st.st_mode);
    ::close(out.fd);
    return Unusable("open " + path + ": " + (directory ? ErrnoText(EISDIR) : "not a regular file"));
  }
  return out;
}

std::string TooLargeText(const std::string& path, std::size_t max_bytes) {
  return "read " + path + ": larger than " + std::to_string(max_bytes) + " bytes";
}

// The bytes of the open file `fd`, which measured `stamp` before the read.
FileRead ReadOpen(int fd, const std::string& path, const FileStamp& stamp, std::size_t max_bytes) {
  if (stamp.size > max_bytes) return Unusable(TooLargeText(path, max_bytes));
  FileBytes out{{}, stamp};
  out.bytes.reserve(static_cast<std::size_t>(stamp.size));
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Unusable("read " + path + ": " + ErrnoText(errno));
    }
    if (n == 0) return out;
    // The file may have grown since it was measured.
    if (static_cast<std::size_t>(n) > max_bytes - out.bytes.size()) {
      return Unusable(TooLargeText(path, max_bytes));
    }
    out.bytes.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return detail::StampFrom(st);
}

FileRead ReadFile(const std::string& path, std::size_t max_bytes) {
  base::Result<Opened, ReadError> file = OpenRegular(path, O_RDONLY);
  if (!file) return base::Fail(file.error());
  const int fd = file.value().fd;
  FileRead read = ReadOpen(fd, path, detail::StampFrom(file.value().st), max_bytes);
  ::close(fd);
  return read;
}

base::Status WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const SplitPath target = Split(path);
  RemoveStaleTemps(target);
  for (int attempt = 0; attempt < 3; ++attempt) {
    base::Result<bool> renamed = WriteOnce(path, target, bytes);
    if (!renamed) return base::Fail(renamed.error());
    if (renamed.value()) return base::Ok{};
  }
  // Every attempt's temporary file was taken before its rename.
  return base::Fail(WriteText(path, ENOENT));
}

struct FileLockAccess {
  // Closing the descriptor releases the lock.
  static FileLock Adopt(int fd) {
    FileLock lock;
    lock.handle_ = OwnedHandle(fd, &detail::CloseDescriptor);
    return lock;
  }
};

LockAttempt LockFile(const std::string& path, std::chrono::milliseconds wait) {
  // Read-only suffices for flock, and lets an existing lock file serve in a
  // directory that has become read-only.
  // A FIFO or device under the name is no lock: refused at once, so the
  // caller renews alone as for any unusable lock.
  base::Result<Opened, ReadError> file = OpenRegular(path, O_RDONLY | O_CREAT | O_NOFOLLOW, 0600);
  if (!file) return base::Fail(file.error().text);
  const int fd = file.value().fd;
  int lock_errno = 0;
  const detail::LockTry got = detail::PollLock(wait, [&] {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return detail::LockTry::kHeld;
    if (errno == EWOULDBLOCK || errno == EINTR) return detail::LockTry::kBusy;
    lock_errno = errno;
    return detail::LockTry::kFailed;
  });
  if (got == detail::LockTry::kHeld) return std::optional<FileLock>(FileLockAccess::Adopt(fd));
  ::close(fd);
  if (got == detail::LockTry::kBusy) return std::optional<FileLock>();
  return base::Fail("lock " + path + ": " + ErrnoText(lock_errno));
}

}  // namespace platform
