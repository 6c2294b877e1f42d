// The upload file on POSIX systems: a client's path resolved by realpath,
// held against the resolved upload folders, and opened once without
// following a link, then checked again on the descriptor.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/posix_shared.hpp"
#include "platform/upload_file.hpp"
#include "platform/upload_rules.hpp"

namespace platform {

const char kPathListSeparator = ':';

struct UploadFileAccess {
  static UploadFile Make(int fd, std::string path, const FileStamp& stamp) {
    UploadFile file;
    file.handle_ = OwnedHandle(fd, &detail::CloseDescriptor);
    file.path_ = std::move(path);
    file.stamp_ = stamp;
    return file;
  }
  static int Fd(const UploadFile& file) { return static_cast<int>(file.handle_.get()); }
  static void SetStamp(UploadFile& file, const FileStamp& stamp) { file.stamp_ = stamp; }
};

namespace {

using detail::ErrnoText;

// "~" and "~/…" start at HOME; nullopt for "~name", which would need
// another user's entry (the user database, which a static program cannot
// read), and without HOME.
std::optional<std::string> ExpandHome(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  if (path.size() > 1 && path[1] != '/') return std::nullopt;
  std::string home = GetEnv("HOME");
  if (home.empty()) return std::nullopt;
  return home + path.substr(1);
}

base::Result<std::string, UploadRefusal> Expand(const std::string& given,
                                                const std::vector<std::string>& roots) {
  if (given.empty()) return detail::Refuse(UploadRule::kEmpty, "upload refused: no path given");
  if (given.find('\0') != std::string::npos) return detail::RefuseMissing(given, "a NUL byte");
  std::optional<std::string> expanded = ExpandHome(given);
  if (!expanded) {
    return detail::Refuse(UploadRule::kHome,
                          "upload refused: \"" + given +
                              "\" names another user's home or HOME is not set; only \"~/\" "
                              "with HOME set (your own home) is understood");
  }
  if (!expanded->empty() && (*expanded)[0] == '/') return *expanded;
  if (roots.empty()) return detail::RefuseOutside(given, given, roots);
  std::optional<std::string> first = ExpandHome(roots.front());
  return first.value_or(roots.front()) + "/" + *expanded;
}

// realpath without its fixed-size buffer.
base::Result<std::string, int> RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return base::Fail(errno);
  std::string text(resolved);
  std::free(resolved);
  return text;
}

std::vector<std::string> ResolvedRoots(const std::vector<std::string>& roots) {
  std::vector<std::string> resolved;
  for (const std::string& root : roots) {
    std::optional<std::string> expanded = ExpandHome(root);
    if (!expanded) continue;
    if (base::Result<std::string, int> real = RealPath(*expanded)) {
      resolved.push_back(std::move(real).value());
    }
  }
  return resolved;
}

bool Inside(const std::string& resolved, const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    if (detail::InsideRoot(resolved, root, "/")) return true;
  }
  return false;
}

// Whether the nearest folder on the way to `path` that resolves lies inside
// a folder of `roots`: where a name that does not resolve would be.
bool AncestorInside(std::string path, const std::vector<std::string>& roots) {
  for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
       slash = path.rfind('/')) {
    path.resize(slash);
    if (base::Result<std::string, int> real = RealPath(path)) return Inside(real.value(), roots);
  }
  return Inside("/", roots);
}

// What a name that is not a regular file is, for its refusal.
std::string_view KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Linux tells which path an open descriptor stands for; elsewhere the
// identity check against the name is all there is.
bool DescriptorStillAt(int fd, const std::string& resolved) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string target(PATH_MAX, '\0');
  ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return true;
  target.resize(static_cast<std::size_t>(length));
  return target == resolved;
}

base::Result<UploadFile, UploadRefusal> OpenChecked(const std::string& given,
                                                    const std::string& resolved,
                                                    const struct stat& named,
                                                    std::uint64_t max_bytes) {
  // Non-blocking, so that a FIFO put in the file's place after its check
  // cannot hold the call; no link is followed where the check found none.
  int fd = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP || err == ENOENT || err == ENOTDIR) return detail::RefuseChanged(given);
    return detail::RefuseUnreadable(given, ErrnoText(err));
  }
  UploadFile file = UploadFileAccess::Make(fd, resolved, {});  // closes it on every path
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return detail::RefuseUnreadable(given, ErrnoText(errno));
  if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino ||
      !DescriptorStillAt(fd, resolved)) {
    return detail::RefuseChanged(given);
  }
  if (static_cast<std::uint64_t>(opened.st_size) > max_bytes) {
    return detail::RefuseTooLarge(given, static_cast<std::uint64_t>(opened.st_size), max_bytes);
  }
  UploadFileAccess::SetStamp(file, detail::StampFrom(opened));
  return file;
}

}  // namespace

namespace detail {

const char kPathSeparators[] = "/";

base::Result<std::size_t> ReadUploadAt(std::intptr_t handle, std::uint64_t offset, char* out,
                                       std::size_t count) {
  for (;;) {
    ssize_t got = ::pread(static_cast<int>(handle), out, count, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return base::Fail(ErrnoText(errno));
  }
}

}  // namespace detail

base::Result<FileStamp> UploadFile::StampNow() const {
  struct stat st {};
  if (::fstat(UploadFileAccess::Fd(*this), &st) != 0) {
    return base::Fail("stat " + path_ + ": " + ErrnoText(errno));
  }
  return detail::StampFrom(st);
}

base::Result<UploadFile, UploadRefusal> OpenUploadFile(const std::string& given,
                                                       const UploadLimits& limits) {
  base::Result<std::string, UploadRefusal> expanded = Expand(given, limits.roots);
  if (!expanded) return base::Fail(expanded.error());
  const std::vector<std::string> roots = ResolvedRoots(limits.roots);
  base::Result<std::string, int> resolved = RealPath(expanded.value());
  if (!resolved) {
    // Outside the folders a missing name is only "outside": whether a file
    // exists elsewhere is none of the caller's business.
    if (!AncestorInside(expanded.value(), roots)) {
      return detail::RefuseOutside(given, given, limits.roots);
    }
    const int err = resolved.error();
    if (err == ENOENT || err == ENOTDIR) return detail::RefuseMissing(given, ErrnoText(err));
    return detail::RefuseUnreadable(given, ErrnoText(err));
  }
  const std::string& path = resolved.value();
  if (!Inside(path, roots)) return detail::RefuseOutside(given, path, limits.roots);
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return detail::RefuseChanged(given);
  if (!S_ISREG(named.st_mode)) return detail::RefuseNotRegular(given, KindOf(named.st_mode));
  if (static_cast<std::uint64_t>(named.st_size) > limits.max_bytes) {
    return detail::RefuseTooLarge(given, static_cast<std::uint64_t>(named.st_size),
                                  limits.max_bytes);
  }
  return OpenChecked(given, path, named, limits.max_bytes);
}

UploadRootState ProbeUploadRoot(const std::string& root) {
  UploadRootState state;
  std::optional<std::string> expanded = ExpandHome(root);
  if (!expanded) {
    state.text = "only \"~/\" (your own home) is understood";
    return state;
  }
  base::Result<std::string, int> real = RealPath(*expanded);
  if (!real) {
    state.text = ErrnoText(real.error());
    return state;
  }
  state.resolved = real.value();
  struct stat st {};
  if (::stat(state.resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    state.text = "not a directory";
    return state;
  }
  state.exists = true;
  DIR* dir = ::opendir(state.resolved.c_str());
  if (dir == nullptr) {
    state.text = ErrnoText(errno);
    return state;
  }
  ::closedir(dir);
  state.readable = true;
  return state;
}

}  // namespace platform
