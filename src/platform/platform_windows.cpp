#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.hpp"

namespace platform {
namespace {

// Text crosses the Win32 API as UTF-16; the rest of the program speaks UTF-8.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

// The system's text for a Win32 error code, without its trailing line end.
std::string ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD size = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
      nullptr);
  if (size == 0 || text == nullptr) return "error " + std::to_string(code);
  std::wstring_view view(text, size);
  while (!view.empty() && (view.back() == L'\n' || view.back() == L'\r' || view.back() == L' ' ||
                           view.back() == L'.')) {
    view.remove_suffix(1);
  }
  std::string out = Utf8(view);
  ::LocalFree(text);
  return out;
}

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) ::CloseHandle(h);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::mutex& StreamMutex() {
  static std::mutex m;
  return m;
}

// Writes everything, retrying short writes; false with the error code on failure.
bool WriteAll(HANDLE handle, std::string_view bytes, DWORD& err) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    err = ERROR_INVALID_HANDLE;
    return false;
  }
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      err = ::GetLastError();
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// The stop request and standard input meet here: a reader thread owns the
// blocking reads, so a stop can end the wait even while no input comes.
// Never destroyed: the reader may still sit in a read when the process exits.
struct InputState {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  bool reader_started = false;
  std::string pending;  // read but not yet handed out
  bool ended = false;
  std::string error;
};

InputState& Input() {
  static InputState* state = new InputState;
  return *state;
}

std::atomic<bool> g_stop{false};

void ReaderLoop() {
  InputState& in = Input();
  HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
  std::string chunk(65536, '\0');
  for (;;) {
    DWORD got = 0;
    BOOL ok = ::ReadFile(handle, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr);
    DWORD err = ok ? ERROR_SUCCESS : ::GetLastError();
    std::unique_lock<std::mutex> lock(in.mutex);
    // A closed pipe is ERROR_BROKEN_PIPE on Windows; wine and files report a
    // successful read of nothing.
    if (ok && got == 0) {
      in.ended = true;
    } else if (!ok) {
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) {
        in.ended = true;
      } else {
        in.error = "read stdin: " + ErrorText(err);
      }
    } else {
      in.pending.append(chunk.data(), got);
    }
    in.changed.notify_all();
    if (in.ended || !in.error.empty()) return;
    // One chunk ahead at most: the host's writes block as they would without
    // the thread.
    in.changed.wait(lock, [&] { return in.pending.empty(); });
  }
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      g_stop.store(true);
      InputState& in = Input();
      {
        std::lock_guard<std::mutex> lock(in.mutex);
        in.stop = true;
      }
      in.changed.notify_all();
      // For a closing console the process ends as soon as this returns; the
      // wait lets the message in hand finish and main return first.
      if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        ::Sleep(4500);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// A handle usable for reading or writing, or none: GetStdHandle gives null
// for a stream the process was started without.
bool Usable(HANDLE h) {
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

// The current user's SID as text, for an owner-only access list.
std::wstring CurrentUserSid() {
  HANDLE token_raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token_raw)) return {};
  Handle token(token_raw);
  DWORD size = 0;
  ::GetTokenInformation(token_raw, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  if (size == 0 || !::GetTokenInformation(token_raw, TokenUser, buffer.data(), size, &size)) {
    return {};
  }
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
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

// 100 ns ticks since 1601 as nanoseconds since 1970, which fits 64 bits.
std::int64_t UnixNanoseconds(std::int64_t ticks) {
  return ticks == 0 ? 0 : (ticks - 116444736000000000LL) * 100;
}

std::optional<FileStamp> StampFrom(HANDLE file) {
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
// it has its final name.
bool RenameOpenFile(HANDLE file, const std::wstring& target, DWORD& err) {
  DWORD full_size = ::GetFullPathNameW(target.c_str(), 0, nullptr, nullptr);
  std::wstring full(full_size, L'\0');
  full_size = ::GetFullPathNameW(target.c_str(), full_size, full.data(), nullptr);
  if (full_size == 0 || full_size >= full.size()) {
    err = ::GetLastError();
    return false;
  }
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
    err = ::GetLastError();
    return false;
  }
  return true;
}

}  // namespace

std::string GetEnv(const char* name) {
  std::wstring wide_name = Wide(name);
  DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  DWORD got = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  if (got == 0 || got >= size) return {};
  value.resize(got);
  return Utf8(value);
}

std::string LocalTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S ", &local);
  return buf;
}

void LogLine(std::string_view message) {
  std::string line = LocalTimestamp();
  line.append(message);
  line.push_back('\n');
  std::lock_guard<std::mutex> lock(StreamMutex());
  DWORD err = 0;
  WriteAll(::GetStdHandle(STD_ERROR_HANDLE), line, err);
}

std::optional<std::string> WriteStdout(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(StreamMutex());
  DWORD err = 0;
  if (!WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes, err)) {
    return "write stdout: " + ErrorText(err);
  }
  return std::nullopt;
}

std::optional<std::string> WriteStderr(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(StreamMutex());
  DWORD err = 0;
  if (!WriteAll(::GetStdHandle(STD_ERROR_HANDLE), bytes, err)) {
    return "write stderr: " + ErrorText(err);
  }
  return std::nullopt;
}

void ClaimStandardStreams() {
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD which : streams) {
    if (Usable(::GetStdHandle(which))) continue;
    HANDLE null_device =
        ::CreateFileW(L"NUL", which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (Usable(null_device)) ::SetStdHandle(which, null_device);
  }
  // Anything written through the C runtime keeps "\n" as it is, as the
  // platform's own writes do.
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

void InstallStopSignals() {
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopRequested() {
  return g_stop.load();
}

ReadOutcome ReadStdin(std::string& buffer) {
  InputState& in = Input();
  std::unique_lock<std::mutex> lock(in.mutex);
  if (!in.reader_started) {
    in.reader_started = true;
    std::thread(ReaderLoop).detach();
  }
  in.changed.wait(lock,
                  [&] { return in.stop || !in.pending.empty() || in.ended || !in.error.empty(); });
  if (in.stop) return {ReadStatus::kStopped, {}};
  if (!in.pending.empty()) {
    buffer.append(in.pending);
    in.pending.clear();
    in.changed.notify_all();
    return {ReadStatus::kData, {}};
  }
  if (!in.error.empty()) return {ReadStatus::kError, in.error};
  return {ReadStatus::kEndOfInput, {}};
}

FileRead ReadFile(const std::string& path) {
  FileRead result;
  // Sharing delete lets another process replace the file while it is read.
  Handle file(::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!Usable(file.get())) {
    DWORD err = ::GetLastError();
    result.not_found = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
    // A directory is refused as "access denied", which would send the reader
    // after permissions; say what POSIX says.
    DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    bool directory =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.error = "open " + path + ": " + (directory ? "Is a directory" : ErrorText(err));
    return result;
  }
  result.stamp = StampFrom(file.get());
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
      result.error = "read " + path + ": " + ErrorText(::GetLastError());
      result.bytes.clear();
      break;
    }
    if (got == 0) break;
    result.bytes.append(chunk, got);
  }
  return result;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  // Backup semantics let a directory be looked at as stat does.
  Handle file(::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!Usable(file.get())) return std::nullopt;
  return StampFrom(file.get());
}

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::wstring target = Wide(path);
  RemoveStaleTemps(Split(target));
  OwnerOnly access;
  if (!access.ok()) return "write " + path + ": " + ErrorText(::GetLastError());
  std::wstring temp;
  Handle file;
  for (int attempt = 0; attempt < 8 && !Usable(file.get()); ++attempt) {
    temp = TempNameBeside(target);
    // No FILE_SHARE_DELETE: a cleanup cannot take the file while it is written.
    file.reset(::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                             &access.attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!Usable(file.get()) && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!Usable(file.get())) return "open " + path + ": " + ErrorText(::GetLastError());
  DWORD err = 0;
  bool ok = WriteAll(file.get(), bytes, err);
  if (ok && !::FlushFileBuffers(file.get())) {
    ok = false;
    err = ::GetLastError();
  }
  ok = ok && RenameOpenFile(file.get(), target, err);
  file.reset();
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    return "write " + path + ": " + ErrorText(err);
  }
  return std::nullopt;
}

struct FileLockAccess {
  static FileLock Adopt(HANDLE handle) {
    FileLock lock;
    lock.handle_ = reinterpret_cast<std::intptr_t>(handle);
    return lock;
  }
  static std::intptr_t Release(FileLock& lock) {
    return std::exchange(lock.handle_, FileLock::kNone);
  }
  static void Close(std::intptr_t value) {
    if (value == FileLock::kNone) return;
    HANDLE handle = reinterpret_cast<HANDLE>(value);
    // Closing alone releases the lock only when the system gets to it.
    OVERLAPPED at{};
    ::UnlockFileEx(handle, 0, 1, 0, &at);
    ::CloseHandle(handle);
  }
};

FileLock::~FileLock() {
  FileLockAccess::Close(handle_);
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(FileLockAccess::Release(other)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    FileLockAccess::Close(handle_);
    handle_ = FileLockAccess::Release(other);
  }
  return *this;
}

LockAttempt LockFile(const std::string& path, std::chrono::milliseconds wait) {
  LockAttempt attempt;
  OwnerOnly access;
  // Read access suffices for the lock, and lets an existing lock file serve
  // in a directory that has become read-only; full sharing, since the lock
  // and not the sharing mode is what excludes.
  Handle file(::CreateFileW(
      Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      access.ok() ? &access.attributes : nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!Usable(file.get())) {
    attempt.error = "open " + path + ": " + ErrorText(::GetLastError());
    return attempt;
  }
  // Polled rather than blocking, so the wait stays bounded; the pause grows
  // so that many waiters do not keep the CPU busy.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause(2);
  for (;;) {
    OVERLAPPED at{};
    if (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &at)) {
      attempt.status = LockStatus::kHeld;
      attempt.lock = FileLockAccess::Adopt(file.release());
      return attempt;
    }
    DWORD err = ::GetLastError();
    if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING) {
      attempt.error = "lock " + path + ": " + ErrorText(err);
      return attempt;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      attempt.status = LockStatus::kTimedOut;
      return attempt;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

}  // namespace platform
