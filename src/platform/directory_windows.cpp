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

DirectoryProbe ProbeWritableDirectory(const std::string& path) {
  DirectoryProbe result;
  const std::wstring dir = detail::Wide(path);
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    result.error = ErrorText(::GetLastError());
    return result;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    result.access = DirectoryAccess::kNotDirectory;
    return result;
  }
  std::wstring probe;
  Handle file = CreateProbe(dir, probe);
  if (!Usable(file.get())) {
    result.access = DirectoryAccess::kCannotCreate;
    result.error = ErrorText(::GetLastError());
    return result;
  }
  // A full disk refuses the first byte rather than the name.
  DWORD err = 0;
  const bool written = detail::WriteAll(file.get(), "check", err);
  file.reset();
  if (!::DeleteFileW(probe.c_str())) {
    result.access = DirectoryAccess::kCannotRemove;
    result.error = ErrorText(::GetLastError());
    return result;
  }
  if (!written) {
    result.access = DirectoryAccess::kCannotCreate;
    result.error = ErrorText(err);
    return result;
  }
  result.access = DirectoryAccess::kWritable;
  return result;
}

}  // namespace platform
