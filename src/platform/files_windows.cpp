// The platform room's files on Windows: whole-file reads, file stamps, the
// atomic write with its cleanup of dead writers' temporary files, and file
// locks.

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/os_shared.hpp"
#include "platform/platform.hpp"
#include "platform/windows_shared.hpp"

namespace platform {

// 100 ns ticks since 1601 as nanoseconds since 1970, which fits 64 bits.
namespace {

std::int64_t UnixNanoseconds(std::int64_t ticks) {
  return ticks == 0 ? 0 : (ticks - 116444736000000000LL) * 100;
}

}  // namespace

std::optional<FileStamp> detail::StampFrom(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
  FileStamp stamp{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                  join(info.nFileSizeHigh, info.nFileSizeLow),
                  UnixNanoseconds(static_cast<std::int64_t>(join(
                      info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime))),
                  0};
  // The change time also moves with attribute and security changes.
  if (FILE_BASIC_INFO basic{};
      ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    stamp.changed_ns = UnixNanoseconds(basic.ChangeTime.QuadPart);
  }
  return stamp;
}

namespace {

using detail::ErrorText;
using detail::Handle;
using detail::Usable;
using detail::Wide;
using detail::WriteAll;

// One item of the process token's information, e.g. TokenUser; empty when
// it cannot be read.
std::vector<char> TokenItem(TOKEN_INFORMATION_CLASS which) {
  HANDLE token_raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token_raw)) return {};
  Handle token(token_raw);
  DWORD size = 0;
  ::GetTokenInformation(token_raw, which, nullptr, 0, &size);
  std::vector<char> buffer(size);
  if (size == 0 || !::GetTokenInformation(token_raw, which, buffer.data(), size, &size)) return {};
  return buffer;
}

// The current user's SID as text, for an owner-only access list.
std::wstring CurrentUserSid() {
  std::vector<char> user = TokenItem(TokenUser);
  wchar_t* text = nullptr;
  if (user.empty() ||
      !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
    return {};
  }
  std::wstring sid(text);
  ::LocalFree(text);
  return sid;
}

// Owner-only access, inherited from nothing: the token cache must not be
// readable by other users whatever the directory allows.
struct OwnerOnly {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  OwnerOnly() {
    std::wstring sid = CurrentUserSid();
    if (sid.empty()) return;
    std::wstring sddl = L"D:P(A;;FA;;;" + sid + L")";
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                               &descriptor, nullptr)) {
      attributes.lpSecurityDescriptor = descriptor;
    }
  }
  ~OwnerOnly() {
    if (descriptor != nullptr) ::LocalFree(descriptor);
  }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  [[nodiscard]] bool ok() const { return descriptor != nullptr; }
};

// Temporary files of one target are "<name>.orvane-tmp-XXXXXX", so that no
// other program's file fits the pattern by accident.
constexpr std::wstring_view kTempInfix = L".orvane-tmp-";
constexpr std::size_t kTempSuffixLength = 6;
constexpr std::wstring_view kTempAlphabet =
    L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

struct SplitPath {
  std::wstring dir;  // empty when the path has no directory part; else ends in a separator
  std::wstring name;
};

SplitPath Split(const std::wstring& path) {
  std::size_t sep = path.find_last_of(L"/\\");
  if (sep == std::wstring::npos) return {L"", path};
  return {path.substr(0, sep + 1), path.substr(sep + 1)};
}

bool IsTempNameOf(std::wstring_view entry, std::wstring_view target_name) {
  if (entry.size() != target_name.size() + kTempInfix.size() + kTempSuffixLength) return false;
  if (entry.substr(0, target_name.size()) != target_name) return false;
  if (entry.substr(target_name.size(), kTempInfix.size()) != kTempInfix) return false;
  std::wstring_view suffix = entry.substr(entry.size() - kTempSuffixLength);
  return std::all_of(suffix.begin(), suffix.end(),
                     [](wchar_t c) { return kTempAlphabet.find(c) != std::wstring_view::npos; });
}

std::wstring TempNameBeside(const std::wstring& path) {
  static std::mutex mutex;
  static std::mt19937_64 random(std::random_device{}() ^ ::GetCurrentProcessId() ^
                                ::GetTickCount64());
  std::lock_guard<std::mutex> lock(mutex);
  std::wstring name = path + std::wstring(kTempInfix);
  for (std::size_t i = 0; i < kTempSuffixLength; ++i) {
    name.push_back(kTempAlphabet[random() % kTempAlphabet.size()]);
  }
  return name;
}

// A writer opens its temporary file without FILE_SHARE_DELETE from creation
// until the rename, so a file of the pattern that can be opened for deletion
// was left by a writer that died. Only plain, single-linked files of this
// user's are considered at all; the deletion goes through the handle that
// was looked at.
void RemoveStaleTemps(const SplitPath& target) {
  std::wstring pattern = target.dir + target.name + std::wstring(kTempInfix) + L"*";
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  // A file of this user's is owned by the user or, made while elevated, by
  // the token's default owner (the Administrators group).
  const std::vector<char> user = TokenItem(TokenUser);
  const std::vector<char> owner = TokenItem(TokenOwner);
  if (user.empty() || owner.empty()) {
    ::FindClose(search);
    return;
  }
  const PSID user_sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
  const PSID owner_sid = reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner;
  do {
    if (!IsTempNameOf(found.cFileName, target.name)) continue;
    std::wstring path = target.dir + found.cFileName;
    Handle file(::CreateFileW(path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!Usable(file.get())) continue;
    // wine reports no link count (0); a second name is then not seen.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info) || info.nNumberOfLinks > 1 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    PSID file_owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &file_owner,
                          nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
      continue;
    }
    bool ours = ::EqualSid(file_owner, user_sid) || ::EqualSid(file_owner, owner_sid);
    ::LocalFree(descriptor);
    FILE_DISPOSITION_INFO dispose{TRUE};
    if (ours) {
      ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose, sizeof dispose);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Renames the open file over `target`; the handle keeps the file held until
// it has its final name. Fails with the system's text.
base::Status RenameOpenFile(HANDLE file, const std::wstring& target) {
  DWORD full_size = ::GetFullPathNameW(target.c_str(), 0, nullptr, nullptr);
  std::wstring full(full_size, L'\0');
  full_size = ::GetFullPathNameW(target.c_str(), full_size, full.data(), nullptr);
  if (full_size == 0 || full_size >= full.size()) return base::Fail(ErrorText(::GetLastError()));
  full.resize(full_size);
  const DWORD name_bytes = static_cast<DWORD>(full.size() * sizeof(wchar_t));
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = name_bytes;
  std::copy(full.begin(), full.end(), info->FileName);
  if (!::SetFileInformationByHandle(file, FileRenameInfo, info,
                                    static_cast<DWORD>(buffer.size()))) {
    return base::Fail(ErrorText(::GetLastError()));
  }
  return base::Ok{};
}

// Fills the temporary file, flushes it and renames it over `target`.
base::Status FillAndRename(HANDLE file, const std::wstring& target, std::string_view bytes) {
  if (base::Status written = WriteAll(file, bytes); !written) return written;
  if (!::FlushFileBuffers(file)) return base::Fail(ErrorText(::GetLastError()));
  return RenameOpenFile(file, target);
}

base::Failure<ReadError> Unusable(std::string text) {
  return base::Fail(ReadError{std::move(text), false});
}

// Opens a regular file for reading; a pipe, a console or another device
// under the name is refused, since reading one may wait or never end.
base::Result<Handle, ReadError> OpenRegular(const std::string& path) {
  // Sharing delete lets another process replace the file while it is read.
  Handle file(::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!Usable(file.get())) {
    DWORD err = ::GetLastError();
    const bool not_found = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
    // A directory is refused as "access denied", which would send the reader
    // after permissions; say what POSIX says.
    DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    bool directory =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return base::Fail(ReadError{
        "open " + path + ": " + (directory ? "Is a directory" : ErrorText(err)), not_found});
  }
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return Unusable("open " + path + ": not a regular file");
  }
  return file;
}

std::string TooLargeText(const std::string& path, std::size_t max_bytes) {
  return "read " + path + ": larger than " + std::to_string(max_bytes) + " bytes";
}

// The bytes of the open file, which measured `stamp` before the read.
FileRead ReadOpen(HANDLE file, const std::string& path, std::optional<FileStamp> stamp,
                  std::size_t max_bytes) {
  if (stamp && stamp->size > max_bytes) return Unusable(TooLargeText(path, max_bytes));
  FileBytes out{{}, stamp};
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      return Unusable("read " + path + ": " + ErrorText(::GetLastError()));
    }
    if (got == 0) return out;
    // The file may have grown since it was measured.
    if (got > max_bytes - out.bytes.size()) return Unusable(TooLargeText(path, max_bytes));
    out.bytes.append(chunk, got);
  }
}

}  // namespace

FileRead ReadFile(const std::string& path, std::size_t max_bytes) {
  base::Result<Handle, ReadError> file = OpenRegular(path);
  if (!file) return base::Fail(file.error());
  return ReadOpen(file.value().get(), path, detail::StampFrom(file.value().get()), max_bytes);
}

std::optional<FileStamp> StampOf(const std::string& path) {
  // Backup semantics let a directory be looked at as stat does.
  Handle file(::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!Usable(file.get())) return std::nullopt;
  return detail::StampFrom(file.get());
}

base::Status WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::wstring target = Wide(path);
  RemoveStaleTemps(Split(target));
  OwnerOnly access;
  if (!access.ok()) return base::Fail("write " + path + ": " + ErrorText(::GetLastError()));
  std::wstring temp;
  Handle file;
  for (int attempt = 0; attempt < 8 && !Usable(file.get()); ++attempt) {
    temp = TempNameBeside(target);
    // No FILE_SHARE_DELETE: a cleanup cannot take the file while it is written.
    file.reset(::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                             &access.attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!Usable(file.get()) && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!Usable(file.get())) return base::Fail("open " + path + ": " + ErrorText(::GetLastError()));
  base::Status renamed = FillAndRename(file.get(), target, bytes);
  file.reset();
  if (!renamed) {
    ::DeleteFileW(temp.c_str());
    return base::Fail("write " + path + ": " + renamed.error());
  }
  return base::Ok{};
}

struct FileLockAccess {
  static FileLock Adopt(HANDLE handle) {
    FileLock lock;
    lock.handle_ = OwnedHandle(reinterpret_cast<std::intptr_t>(handle), &Close);
    return lock;
  }
  static void Close(std::intptr_t value) {
    HANDLE handle = reinterpret_cast<HANDLE>(value);
    // Closing alone releases the lock only when the system gets to it.
    OVERLAPPED at{};
    ::UnlockFileEx(handle, 0, 1, 0, &at);
    ::CloseHandle(handle);
  }
};

LockAttempt LockFile(const std::string& path, std::chrono::milliseconds wait) {
  OwnerOnly access;
  // Read access suffices for the lock, and lets an existing lock file serve
  // in a directory that has become read-only; full sharing, since the lock
  // and not the sharing mode is what excludes.
  Handle file(::CreateFileW(
      Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      access.ok() ? &access.attributes : nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!Usable(file.get())) return base::Fail("open " + path + ": " + ErrorText(::GetLastError()));
  // A pipe or device under the name is no lock: the caller renews alone.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return base::Fail("open " + path + ": not a regular file");
  }
  DWORD lock_error = 0;
  const detail::LockTry got = detail::PollLock(wait, [&] {
    OVERLAPPED at{};
    if (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &at)) {
      return detail::LockTry::kHeld;
    }
    lock_error = ::GetLastError();
    return lock_error == ERROR_LOCK_VIOLATION || lock_error == ERROR_IO_PENDING
               ? detail::LockTry::kBusy
               : detail::LockTry::kFailed;
  });
  if (got == detail::LockTry::kHeld) {
    return std::optional<FileLock>(FileLockAccess::Adopt(file.release()));
  }
  if (got == detail::LockTry::kBusy) return std::optional<FileLock>();
  return base::Fail("lock " + path + ": " + ErrorText(lock_error));
}

}  // namespace platform
