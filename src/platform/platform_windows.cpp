// The platform room on Windows, all but files (files_windows.cpp): the
// environment, local time, writes of answers and log lines (laid out in
// os_shared.cpp), the standard streams, and the stop by console control event
// together with standard input.

#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os_shared.hpp"
#include "platform/platform.hpp"
#include "platform/windows_shared.hpp"

namespace platform {
namespace detail {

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

base::Status WriteAll(HANDLE handle, std::string_view bytes) {
  if (!Usable(handle)) return base::Fail(ErrorText(ERROR_INVALID_HANDLE));
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      return base::Fail(ErrorText(::GetLastError()));
    }
    bytes.remove_prefix(written);
  }
  return base::Ok{};
}

std::tm LocalTime(std::time_t now) {
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

}  // namespace detail

namespace {

using detail::ErrorText;
using detail::Usable;
using detail::Utf8;
using detail::Wide;
using detail::WriteAll;

std::mutex& StreamMutex() {
  static std::mutex m;
  return m;
}

// The stop request and standard input meet here: a reader thread owns the
// blocking reads, so a stop can end the wait even while no input comes.
// Never destroyed: the reader may still sit in a read when the process exits.
struct InputState {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  bool interrupted = false;  // InterruptStdinRead: the input counts as ended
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

// One locked write of the whole text, failing with `name` in its error.
base::Status WriteStream(DWORD which, const char* name, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(StreamMutex());
  if (base::Status written = WriteAll(::GetStdHandle(which), bytes); !written) {
    return base::Fail(std::string("write ") + name + ": " + written.error());
  }
  return base::Ok{};
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // A second request means the one in hand is not worth waiting for.
      if (g_stop.exchange(true)) ::ExitProcess(130);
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

}  // namespace

base::Status SystemRandom(void* out, std::size_t size) {
  // Windows' own generator: libgcrypt's first draw gathers entropy from
  // system statistics, which held up the first cache write of every server
  // for 0.3 s under wine.
  const NTSTATUS status = ::BCryptGenRandom(
      nullptr, static_cast<PUCHAR>(out), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (BCRYPT_SUCCESS(status)) return base::Ok{};
  return base::Fail("BCryptGenRandom failed with status " +
                    std::to_string(static_cast<unsigned long>(status)));
}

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

base::Status WriteStdout(std::string_view bytes) {
  return WriteStream(STD_OUTPUT_HANDLE, "stdout", bytes);
}

base::Status WriteStderr(std::string_view bytes) {
  return WriteStream(STD_ERROR_HANDLE, "stderr", bytes);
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

base::Result<StdinRead> ReadStdin(std::string& buffer) {
  InputState& in = Input();
  std::unique_lock<std::mutex> lock(in.mutex);
  if (!in.reader_started) {
    in.reader_started = true;
    std::thread(ReaderLoop).detach();
  }
  in.changed.wait(lock, [&] {
    return in.stop || in.interrupted || !in.pending.empty() || in.ended || !in.error.empty();
  });
  if (in.stop) return StdinRead::kStopped;
  if (in.interrupted) return StdinRead::kEnded;
  if (!in.pending.empty()) {
    buffer.append(in.pending);
    in.pending.clear();
    in.changed.notify_all();
    return StdinRead::kData;
  }
  if (!in.error.empty()) return base::Fail(in.error);
  return StdinRead::kEnded;
}

void InterruptStdinRead() {
  InputState& in = Input();
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    in.interrupted = true;
  }
  in.changed.notify_all();
}

}  // namespace platform
