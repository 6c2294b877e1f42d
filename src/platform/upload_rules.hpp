#pragma once

// What both OS's sources of the upload file share: the texts of refusals, so
// that a rule reads the same on every system, the containment test over
// resolved paths, and the file's name and reading over one primitive per OS.
// Not part of the room's interface.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/upload_file.hpp"

namespace platform::detail {

// The characters that end a folder name in a resolved path: "/" on POSIX,
// "\\/" on Windows.
extern const char kPathSeparators[];

// One read of at most `count` bytes at `offset` of an open upload file's
// descriptor or handle: 0 at the file's end, the system's text on failure.
// Each OS defines it; UploadFile::ReadAt loops over it.
base::Result<std::size_t> ReadUploadAt(std::intptr_t handle, std::uint64_t offset, char* out,
                                       std::size_t count);

base::Failure<UploadRefusal> Refuse(UploadRule rule, std::string text);

base::Failure<UploadRefusal> RefuseMissing(const std::string& given, const std::string& text);
base::Failure<UploadRefusal> RefuseOutside(const std::string& given, const std::string& resolved,
                                           const std::vector<std::string>& roots);
base::Failure<UploadRefusal> RefuseNotRegular(const std::string& given, std::string_view what);
base::Failure<UploadRefusal> RefuseTooLarge(const std::string& given, std::uint64_t size,
                                            std::uint64_t max_bytes);
base::Failure<UploadRefusal> RefuseUnreadable(const std::string& given, const std::string& text);
base::Failure<UploadRefusal> RefuseChanged(const std::string& given);

// Whether `path` is `root` or lies below it: the next character after the
// root is a separator, or the root itself ends in one ("/", "C:\"). Both are
// resolved, absolute and spelled alike, compared byte for byte (Windows
// compares its wide names ignoring case itself, beside this).
bool InsideRoot(std::string_view path, std::string_view root, std::string_view separators);

}  // namespace platform::detail
