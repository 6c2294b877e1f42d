// The upload file on Windows: a client's path opened for its attributes only
// (symbolic links and junctions followed), its final path asked of that
// handle and held against the upload folders' final paths, ignoring case as
// the file system does; then the same file object reopened for reading.

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/upload_file.hpp"
#include "platform/upload_rules.hpp"
#include "platform/windows_shared.hpp"

namespace platform {

const char kPathListSeparator = ';';

struct UploadFileAccess {
  static UploadFile Make(HANDLE handle, std::string path, const FileStamp& stamp) {
    UploadFile file;
    file.handle_ = OwnedHandle(reinterpret_cast<std::intptr_t>(handle), &Close);
    file.path_ = std::move(path);
    file.stamp_ = stamp;
    return file;
  }
  static HANDLE Of(const UploadFile& file) { return reinterpret_cast<HANDLE>(file.handle_.get()); }
  static void Close(std::intptr_t handle) { ::CloseHandle(reinterpret_cast<HANDLE>(handle)); }
};

namespace {

using detail::ErrorText;
using detail::Handle;
using detail::Usable;
using detail::Utf8;
using detail::Wide;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

std::string HomeDirectory() {
  std::string home = GetEnv("USERPROFILE");
  if (home.empty()) home = GetEnv("HOMEDRIVE") + GetEnv("HOMEPATH");
  return home;
}

// "~", "~\…" and "~/…" start at the user's profile folder; nullopt for
// "~name" and when no profile folder is set.
std::optional<std::wstring> ExpandHome(const std::wstring& path) {
  if (path.empty() || path[0] != L'~') return path;
  if (path.size() > 1 && !IsSeparator(path[1])) return std::nullopt;
  const std::string home = HomeDirectory();
  if (home.empty()) return std::nullopt;
  return Wide(home) + path.substr(1);
}

// Drive-letter, UNC and rooted paths ("\folder", on the current drive).
bool IsAbsolute(const std::wstring& path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2]);
}

bool IsDriveRelative(const std::wstring& path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':' &&
         (path.size() == 2 || !IsSeparator(path[2]));
}

// A name in the device namespace ("\\.\pipe\x", "\\?\GLOBALROOT\…") is
// never a file of an upload folder, and opening one can already act.
bool IsDeviceNamespace(const std::wstring& path) {
  if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || !IsSeparator(path[3]))
    return false;
  if (path[2] == L'.') return true;
  if (path[2] != L'?') return false;
  const std::wstring rest = path.substr(4);
  const bool drive = rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == L':';
  const bool unc =
      rest.size() >= 4 && ::CompareStringOrdinal(rest.c_str(), 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL;
  return !drive && !unc;
}

base::Result<std::wstring, UploadRefusal> Expand(const std::string& given,
                                                 const std::vector<std::string>& roots) {
  if (given.empty()) return detail::Refuse(UploadRule::kEmpty, "upload refused: no path given");
  if (given.find('\0') != std::string::npos) return detail::RefuseMissing(given, "a NUL byte");
  std::optional<std::wstring> expanded = ExpandHome(Wide(given));
  if (!expanded) {
    return detail::Refuse(UploadRule::kHome, "upload refused: \"" + given +
                                                 "\" names another user's home or no profile "
                                                 "folder is set; only \"~\\\" (your own) is "
                                                 "understood");
  }
  if (IsDriveRelative(*expanded)) {
    return detail::Refuse(UploadRule::kNotAbsolute,
                          "upload refused: \"" + given +
                              "\" is relative to a drive's current folder; give the whole path");
  }
  if (IsDeviceNamespace(*expanded)) return detail::RefuseNotRegular(given, "a device");
  if (IsAbsolute(*expanded)) return *expanded;
  if (roots.empty()) return detail::RefuseOutside(given, given, roots);
  std::wstring first = ExpandHome(Wide(roots.front())).value_or(Wide(roots.front()));
  return first + L"\\" + *expanded;
}

// Opened for its attributes only, links followed; a folder opens too.
Handle OpenForAttributes(const std::wstring& path) {
  return Handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The final path of an open handle as "C:\…" or "\\server\share\…".
std::optional<std::wstring> FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.assign(length + 1, L'\0');
  }
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// Inside `root` at a separator boundary, letters compared as the file
// system does (ordinal, ignoring case).
bool InsideRoot(const std::wstring& path, const std::wstring& root) {
  if (root.empty() || path.size() < root.size()) return false;
  if (::CompareStringOrdinal(path.c_str(), static_cast<int>(root.size()), root.c_str(),
                             static_cast<int>(root.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  return path.size() == root.size() || IsSeparator(root.back()) || IsSeparator(path[root.size()]);
}

std::vector<std::wstring> ResolvedRoots(const std::vector<std::string>& roots) {
  std::vector<std::wstring> resolved;
  for (const std::string& root : roots) {
    std::optional<std::wstring> expanded = ExpandHome(Wide(root));
    if (!expanded) continue;
    Handle handle = OpenForAttributes(*expanded);
    if (!Usable(handle.get())) continue;
    if (std::optional<std::wstring> final_path = FinalPath(handle.get())) {
      resolved.push_back(std::move(*final_path));
    }
  }
  return resolved;
}

bool Inside(const std::wstring& final_path, const std::vector<std::wstring>& roots) {
  for (const std::wstring& root : roots) {
    if (InsideRoot(final_path, root)) return true;
  }
  return false;
}

// Whether the nearest folder on the way to `path` that opens lies inside a
// folder of `roots`: where a name that does not open would be.
bool AncestorInside(std::wstring path, const std::vector<std::wstring>& roots) {
  for (std::size_t sep = path.find_last_of(L"\\/"); sep != std::wstring::npos && sep > 0;
       sep = path.find_last_of(L"\\/")) {
    // "C:" alone would be the drive's current folder; its root is "C:\".
    const bool drive_root = sep == 2 && path[1] == L':';
    path.resize(drive_root ? 3 : sep);
    Handle folder = OpenForAttributes(path);
    if (Usable(folder.get())) {
      std::optional<std::wstring> final_path = FinalPath(folder.get());
      return final_path && Inside(*final_path, roots);
    }
    if (drive_root) break;
  }
  return false;
}

// The attributes of an open handle, for what kind of name it is.
std::optional<DWORD> AttributesOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return info.dwFileAttributes;
}

base::Failure<UploadRefusal> RefuseOpenFailure(const std::string& given, DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
      error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME) {
    return detail::RefuseMissing(given, ErrorText(error));
  }
  return detail::RefuseUnreadable(given, ErrorText(error));
}

}  // namespace

namespace detail {

const char kPathSeparators[] = "\\/";

base::Result<std::size_t> ReadUploadAt(std::intptr_t handle, std::uint64_t offset, char* out,
                                       std::size_t count) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD got = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle), out, want, &got, &at)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return std::size_t{0};
    return base::Fail(ErrorText(error));
  }
  return std::size_t{got};
}

}  // namespace detail

base::Result<FileStamp> UploadFile::StampNow() const {
  std::optional<FileStamp> stamp = detail::StampFrom(UploadFileAccess::Of(*this));
  if (!stamp) return base::Fail("stat " + path_ + ": " + ErrorText(::GetLastError()));
  return *stamp;
}

base::Result<UploadFile, UploadRefusal> OpenUploadFile(const std::string& given,
                                                       const UploadLimits& limits) {
  base::Result<std::wstring, UploadRefusal> expanded = Expand(given, limits.roots);
  if (!expanded) return base::Fail(expanded.error());
  const std::vector<std::wstring> roots = ResolvedRoots(limits.roots);
  Handle looked = OpenForAttributes(expanded.value());
  if (!Usable(looked.get())) {
    const DWORD error = ::GetLastError();
    // Outside the folders a missing name is only "outside": whether a file
    // exists elsewhere is none of the caller's business.
    if (!AncestorInside(expanded.value(), roots)) {
      return detail::RefuseOutside(given, given, limits.roots);
    }
    return RefuseOpenFailure(given, error);
  }
  const DWORD type = ::GetFileType(looked.get());
  if (type != FILE_TYPE_DISK) {
    return detail::RefuseNotRegular(given, type == FILE_TYPE_PIPE ? "a pipe" : "a device");
  }
  std::optional<std::wstring> final_path = FinalPath(looked.get());
  if (!final_path) return detail::RefuseUnreadable(given, ErrorText(::GetLastError()));
  const std::string shown = Utf8(*final_path);
  if (!Inside(*final_path, roots)) return detail::RefuseOutside(given, shown, limits.roots);
  const std::optional<DWORD> attributes = AttributesOf(looked.get());
  if (!attributes) return detail::RefuseUnreadable(given, ErrorText(::GetLastError()));
  if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return detail::RefuseNotRegular(given, "a directory");
  }
  // The same file object, now for its bytes: no name is looked up again.
  Handle file(::ReOpenFile(looked.get(), GENERIC_READ, kShareAll, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!Usable(file.get())) return detail::RefuseUnreadable(given, ErrorText(::GetLastError()));
  std::optional<FileStamp> stamp = detail::StampFrom(file.get());
  if (!stamp) return detail::RefuseUnreadable(given, ErrorText(::GetLastError()));
  if (stamp->size > limits.max_bytes) {
    return detail::RefuseTooLarge(given, stamp->size, limits.max_bytes);
  }
  return UploadFileAccess::Make(file.release(), shown, *stamp);
}

UploadRootState ProbeUploadRoot(const std::string& root) {
  UploadRootState state;
  std::optional<std::wstring> expanded = ExpandHome(Wide(root));
  if (!expanded) {
    state.text = "only \"~\\\" (your own home) is understood";
    return state;
  }
  Handle handle = OpenForAttributes(*expanded);
  if (!Usable(handle.get())) {
    state.text = ErrorText(::GetLastError());
    return state;
  }
  std::optional<std::wstring> final_path = FinalPath(handle.get());
  const std::optional<DWORD> attributes = AttributesOf(handle.get());
  if (!final_path || !attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    state.text = "not a directory";
    return state;
  }
  state.resolved = Utf8(*final_path);
  state.exists = true;
  WIN32_FIND_DATAW entry{};
  HANDLE listing = ::FindFirstFileW((*final_path + L"\\*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) {
    state.text = ErrorText(::GetLastError());
    return state;
  }
  ::FindClose(listing);
  state.readable = true;
  return state;
}

}  // namespace platform
