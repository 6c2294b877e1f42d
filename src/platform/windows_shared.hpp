#pragma once

// What the Windows sources of this room share (platform_windows.cpp:
// streams, stop, environment; files_windows.cpp: files; directory_windows.cpp:
// the probe of a directory; upload_file_windows.cpp: the file an upload reads). Not part of the
// room's interface.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/platform.hpp"

namespace platform::detail {

// What tells one version of an open file from another (volume serial, file
// index, size, write and change times); nullopt when it cannot be read.
std::optional<FileStamp> StampFrom(HANDLE file);

// Text crosses the Win32 API as UTF-16; the rest of the program speaks UTF-8.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The system's text for a Win32 error code, without its trailing line end.
std::string ErrorText(DWORD code);

// Writes everything, retrying short writes. Fails with the system's text.
base::Status WriteAll(HANDLE handle, std::string_view bytes);

// A handle usable for reading or writing, or none: GetStdHandle gives null
// for a stream the process was started without.
inline bool Usable(HANDLE h) {
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (Usable(h)) ::CloseHandle(h);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

}  // namespace platform::detail
