// The platform room's probe of a directory on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/platform.hpp"
#include "platform/posix_shared.hpp"

namespace platform {
namespace {

using detail::ErrnoText;

std::string ProbeName() {
  std::random_device random;
  return ".orvane-mcp-check-" + std::to_string(random()) + ".tmp";
}

// A fresh file of the probe's own, never one that is there already; -1 with
// errno when none can be made.
int CreateProbe(const std::string& dir, std::string& probe) {
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    probe = dir + "/" + ProbeName();
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

}  // namespace

base::Result<base::Ok, DirectoryFault> ProbeWritableDirectory(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return base::Fail(DirectoryFault{DirectoryFault::kMissing, ErrnoText(errno)});
  }
  if (!S_ISDIR(st.st_mode)) return base::Fail(DirectoryFault{DirectoryFault::kNotDirectory, ""});
  std::string probe;
  const int fd = CreateProbe(path, probe);
  if (fd < 0) return base::Fail(DirectoryFault{DirectoryFault::kCannotCreate, ErrnoText(errno)});
  // A full disk refuses the first byte rather than the name.
  const base::Status written = detail::WriteAll(fd, "check");
  ::close(fd);
  if (::unlink(probe.c_str()) != 0) {
    return base::Fail(DirectoryFault{DirectoryFault::kCannotRemove, ErrnoText(errno)});
  }
  if (!written) return base::Fail(DirectoryFault{DirectoryFault::kCannotCreate, written.error()});
  return base::Ok{};
}

}  // namespace platform
