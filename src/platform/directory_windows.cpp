// The platform room's probe of a directory on Windows. Paths cross the API as
// UTF-16, as for every other file function of the room.

#include <windows.h>

#include <random>
#include <string>

#include "platform/platform.hpp"
#include "platform/windows_shared.hpp"

namespace platform {
namespace {

using detail::ErrorText;
using detail::Handle;
using detail::Usable;

std::wstring ProbeName() {
  std::random_device random;
  return L".orvane-mcp-check-" + std::to_wstring(random()) + L".tmp";
}

// A fresh file of the probe's own, never one that is there already; an
// unusable handle with the last error set when none can be made.
Handle CreateProbe(const std::wstring& dir, std::wstring& probe) {
  const bool ends_in_separator = !dir.empty() && (dir.back() == L'\\' || dir.back() == L'/');
  Handle file;
  for (int attempt = 0; attempt < 8 && !Usable(file.get()); ++attempt) {
    probe = dir + (ends_in_separator ? L"" : L"\\") + ProbeName();
    file.reset(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!Usable(file.get()) && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return file;
}

}  // namespace

base::Result<base::Ok, DirectoryFault> ProbeWritableDirectory(const std::string& path) {
  const std::wstring dir = detail::Wide(path);
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return base::Fail(DirectoryFault{DirectoryFault::kMissing, ErrorText(::GetLastError())});
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return base::Fail(DirectoryFault{DirectoryFault::kNotDirectory, ""});
  }
  std::wstring probe;
  Handle file = CreateProbe(dir, probe);
  if (!Usable(file.get())) {
    return base::Fail(DirectoryFault{DirectoryFault::kCannotCreate, ErrorText(::GetLastError())});
  }
  // A full disk refuses the first byte rather than the name.
  const base::Status written = detail::WriteAll(file.get(), "check");
  file.reset();
  if (!::DeleteFileW(probe.c_str())) {
    return base::Fail(DirectoryFault{DirectoryFault::kCannotRemove, ErrorText(::GetLastError())});
  }
  if (!written) return base::Fail(DirectoryFault{DirectoryFault::kCannotCreate, written.error()});
  return base::Ok{};
}

}  // namespace platform
