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

DirectoryProbe ProbeWritableDirectory(const std::string& path) {
  DirectoryProbe result;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    result.error = ErrnoText(errno);
    return result;
  }
  if (!S_ISDIR(st.st_mode)) {
    result.access = DirectoryAccess::kNotDirectory;
    return result;
  }
  std::string probe;
  const int fd = CreateProbe(path, probe);
  if (fd < 0) {
    result.access = DirectoryAccess::kCannotCreate;
    result.error = ErrnoText(errno);
    return result;
  }
  // A full disk refuses the first byte rather than the name.
  int err = 0;
  const bool written = detail::WriteAll(fd, "check", err);
  ::close(fd);
  if (::unlink(probe.c_str()) != 0) {
    result.access = DirectoryAccess::kCannotRemove;
    result.error = ErrnoText(errno);
    return result;
  }
  if (!written) {
    result.access = DirectoryAccess::kCannotCreate;
    result.error = ErrnoText(err);
    return result;
  }
  result.access = DirectoryAccess::kWritable;
  return result;
}

}  // namespace platform
