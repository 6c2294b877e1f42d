#pragma once

// Everything that differs between operating systems: environment, files,
// standard streams, stop signals, local time. A port touches this room only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace platform {

// The variable's value; unset and empty both give "".
std::string GetEnv(const char* name);

// Fills `out` with `size` bytes from the operating system's cryptographic
// generator.
base::Status SystemRandom(void* out, std::size_t size);

// "2006/01/02 15:04:05 " style prefix in local time.
std::string LocalTimestamp();

// One log line (prefix, message, line feed) on standard error in one write.
// Lines from any writer never interleave.
void LogLine(std::string_view message);

// Writes all bytes to standard output in one locked write and flushes.
base::Status WriteStdout(std::string_view bytes);
// The same on standard error, bytes as given.
base::Status WriteStderr(std::string_view bytes);

// Puts the null device on each of standard input, output and error that the
// process was started without, before any other descriptor can take its
// number and be read as input or receive the answers. On Windows it also puts
// the three into binary mode, so that "\n" written through the C or C++
// runtime stays "\n". Called again, it changes nothing.
void ClaimStandardStreams();

// Stop signals (SIGINT, SIGTERM): after Install, the first one does not end
// the process; it makes StopRequested() true and wakes ReadStdin. A second
// one ends the process at once (POSIX: by that signal; Windows: status 130).
// POSIX, started by the npm launcher (ORVANE_MCP_LAUNCHER_PID names it, and
// it is the parent): a signal it relays and the same one from the process
// group count once, and the server ends when the launcher does (Linux: the
// parent's death signal; a launcher already gone ends the server here).
void InstallStopSignals();
bool StopRequested();

// What a wait on standard input ended with, short of a failed read.
enum class StdinRead {
  kData,     // bytes were appended
  kEnded,    // the input is over
  kStopped,  // a stop signal came first
};
// Waits for bytes on standard input or a stop signal, whichever comes first;
// appends what one read returned to `buffer`. Fails with the system's text.
base::Result<StdinRead> ReadStdin(std::string& buffer);
// Makes the ReadStdin in progress, or the next one, report kEnded, from any
// thread; what the input still holds is never read. For a serving loop that
// must end because another thread could not write an answer.
void InterruptStdinRead();

// What tells one version of a file from another: a replacement changes the
// identity, a rewrite in place the size or a change time.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at `path`; nullopt when it cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& path);

// A whole file and the stamp of the file the bytes came from, taken before
// reading, so a change during the read shows as a different stamp later.
struct FileBytes {
  std::string bytes;
  std::optional<FileStamp> stamp;
};
// Why a file gave no bytes. Callers that may go on without the file tell a
// missing one (the file or a directory of its path does not exist) from one
// that is there but unusable.
struct ReadError {
  std::string text;
  bool not_found = false;
};
using FileRead = base::Result<FileBytes, ReadError>;
// Whole-file read of a regular file of at most `max_bytes`; anything else
// under the name (a FIFO, a device, a directory) is an error at once, never a
// wait.
FileRead ReadFile(const std::string& path, std::size_t max_bytes);

// Writes a temporary file beside `path` with owner-only permissions, then
// renames it over `path`, so readers see the old file or the new one, never a
// half-written one. Temporary files that writers killed mid-write left
// beside `path` are removed first; a temporary file is recognised by its
// name, owner, permissions and by no live writer holding it, so no other file
// is ever touched.
base::Status WriteFileAtomically(const std::string& path, std::string_view bytes);

// A descriptor (POSIX) or handle (Windows) that one value owns, given back by
// the function it was adopted with when the value goes or takes another; the
// holders of open files keep theirs in one and need no lifetime of their own.
class OwnedHandle {
 public:
  using Close = void (*)(std::intptr_t);
  static constexpr std::intptr_t kNone = -1;

  OwnedHandle() = default;
  OwnedHandle(std::intptr_t value, Close close) : value_(value), close_(close) {}
  ~OwnedHandle();
  OwnedHandle(OwnedHandle&& other) noexcept;
  OwnedHandle& operator=(OwnedHandle&& other) noexcept;
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  [[nodiscard]] std::intptr_t get() const { return value_; }

 private:
  std::intptr_t value_ = kNone;
  Close close_ = nullptr;
};

// An exclusive lock on a file, held until the value goes. The operating
// system drops it when the holding process dies, however it dies. Two holders
// in one process exclude each other too. POSIX: flock on a descriptor of its
// own. Windows: LockFileEx with LOCKFILE_EXCLUSIVE_LOCK |
// LOCKFILE_FAIL_IMMEDIATELY on a handle opened with full sharing, polled the
// same way; the stamp from GetFileInformationByHandle(Ex) (volume serial,
// file index, size, write and change times); temporary files held by opening
// them without FILE_SHARE_DELETE and renamed through that handle.
class FileLock {
 public:
  [[nodiscard]] bool held() const { return handle_.get() != OwnedHandle::kNone; }

 private:
  friend struct FileLockAccess;
  OwnedHandle handle_;
};

// The lock when it is ours; nullopt when another holder kept it past the wait.
using LockAttempt = base::Result<std::optional<FileLock>>;
// Takes the exclusive lock of the file at `path` (created owner-only when
// missing, never removed), waiting at most `wait` for another holder. Fails
// with the system's text when the lock file cannot be opened or created (e.g.
// a read-only directory); a name that is not a regular file fails at once.
LockAttempt LockFile(const std::string& path, std::chrono::milliseconds wait);

// Whether files can be made in the directory at `path`, found out by creating
// and removing a file of its own there: permission bits alone do not tell
// (read-only mounts, access lists, a full disk). The path is taken as the
// other file functions take it, so a name outside ASCII is the same directory
// here as for them on every system.
struct DirectoryFault {
  enum Kind {
    kMissing,       // nothing can be found under the name
    kNotDirectory,  // something else is there
    kCannotCreate,  // no file can be made in it
    kCannotRemove,  // a file made in it cannot be removed
  } kind;
  std::string text;  // the system's text, where it has one
};
base::Result<base::Ok, DirectoryFault> ProbeWritableDirectory(const std::string& path);

// Where the system keeps the CAs that TLS trusts. POSIX: the PEM bundle named
// by SSL_CERT_FILE and the directory named by SSL_CERT_DIR when either is set
// (then nothing else is looked at); else the first bundle of the usual places
// of the Linux distributions and the BSDs; else the first of the usual
// directories that holds certificates under OpenSSL's hashed names. Fails
// naming every place looked at. Windows: the system's own store, which
// Schannel reads itself (file and directory empty).
struct CaStore {
  std::string file;       // "" for none
  std::string directory;  // "" for none
  std::string shown;      // what it is, for people: paths and what named them
};
base::Result<CaStore> FindCaStore();

}  // namespace platform
