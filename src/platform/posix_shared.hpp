#pragma once

// What the POSIX sources of this room share (platform_posix.cpp: streams,
// stop, environment; files_posix.cpp: files; directory_posix.cpp: the probe
// of a directory; upload_file_posix.cpp: the file an upload reads). Not part of the room's
// interface.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/platform.hpp"

namespace platform::detail {

// What tells one version of a file from another, from its status.
FileStamp StampFrom(const struct stat& st);

// Closes a descriptor held in an OwnedHandle.
void CloseDescriptor(std::intptr_t fd);

// The system's text for an errno value.
std::string ErrnoText(int err);

// Writes everything, retrying short writes and interruptions. A descriptor
// that the parent left non-blocking is waited on rather than given up, since
// half an answer would corrupt the stream. Fails with the system's text.
base::Status WriteAll(int fd, std::string_view bytes);

}  // namespace platform::detail
