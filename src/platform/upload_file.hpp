#pragma once

// A local file handed to the upload tool: where a path given by the client may
// lead, and the one open handle its bytes are read from. Each OS resolves
// paths its own way (upload_file_posix.cpp, upload_file_windows.cpp); the
// rules are the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/platform.hpp"

namespace platform {

// Separates the folders of one setting text: ':' on POSIX, ';' on Windows,
// as in PATH.
extern const char kPathListSeparator;

// The folders of a setting text split at kPathListSeparator, empty pieces dropped.
std::vector<std::string> SplitPathList(const std::string& text);

// Which rule a path broke, so that tests and callers need not read the text.
enum class UploadRule {
  kEmpty,        // no path given
  kHome,         // "~name": only the user's own home is known
  kNotAbsolute,  // Windows: a drive-relative path such as "C:video.mp4"
  kMissing,      // nothing under the name (or a folder on its way is missing)
  kOutside,      // the resolved file is in no resolved upload folder
  kNotRegular,   // a directory, FIFO, device or socket
  kTooLarge,     // above the size cap
  kUnreadable,   // there, but it cannot be opened or examined
  kChanged,      // the name led elsewhere between its check and its opening
};

struct UploadRefusal {
  UploadRule rule;
  std::string text;  // names the path, the rule and the setting to change
};

// A file opened for upload after every check passed; closed when the value goes.
class UploadFile {
 public:
  // The resolved path (symbolic links and junctions followed).
  [[nodiscard]] const std::string& path() const { return path_; }
  // The last path component, the name the file is stored under by default.
  [[nodiscard]] std::string BaseName() const;
  // The size when it was opened.
  [[nodiscard]] std::uint64_t size() const { return stamp_.size; }
  [[nodiscard]] const FileStamp& stamp() const { return stamp_; }

  // Up to `count` bytes at `offset` into `out`; fewer only at the file's end.
  base::Result<std::size_t> ReadAt(std::uint64_t offset, char* out, std::size_t count) const;
  // The stamp of the open handle now (not of whatever the name leads to now).
  [[nodiscard]] base::Result<FileStamp> StampNow() const;

 private:
  friend struct UploadFileAccess;
  OwnedHandle handle_;
  std::string path_;
  FileStamp stamp_;
};

// Where the rules say a client's path may be read.
struct UploadLimits {
  std::vector<std::string> roots;  // as configured; the first takes relative paths
  std::uint64_t max_bytes = 0;
};

// `given` expanded ("~" is the user's home; a relative path starts at the
// first upload folder), resolved with every link followed, and opened once if
// it lies inside a resolved upload folder at a separator boundary, is a
// regular file and is at most `limits.max_bytes`. The checks are made again on
// the open handle, so the bytes later read are those of the file that passed.
// An upload folder that does not resolve admits nothing.
base::Result<UploadFile, UploadRefusal> OpenUploadFile(const std::string& given,
                                                       const UploadLimits& limits);

// What --check tells of one upload folder.
struct UploadRootState {
  bool exists = false;    // a directory is there
  bool readable = false;  // its entries can be listed
  std::string resolved;   // links followed; "" when it does not resolve
  std::string text;       // the system's text when it is not usable
};
UploadRootState ProbeUploadRoot(const std::string& root);

}  // namespace platform
