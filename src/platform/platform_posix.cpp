// The platform room on POSIX systems, all but files (files_posix.cpp): the
// environment, local time, writes of answers and log lines (laid out in
// os_shared.cpp), the standard streams, and the stop signals together with
// standard input.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/os_shared.hpp"
#include "platform/platform.hpp"
#include "platform/posix_shared.hpp"

namespace platform {
namespace detail {

std::string ErrnoText(int err) {
  return std::strerror(err);
}

base::Status WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd writable = {fd, POLLOUT, 0};
        if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return base::Fail(ErrnoText(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return base::Ok{};
}

void CloseDescriptor(std::intptr_t fd) {
  ::close(static_cast<int>(fd));
}

std::tm LocalTime(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace detail

namespace {

using detail::ErrnoText;
using detail::WriteAll;

std::mutex& StreamMutex() {
  static std::mutex m;
  return m;
}

std::atomic<bool> g_stop{false};
int g_null_input = -1;
pthread_t g_reader;  // the thread that installed the stop signals, which reads
bool g_reader_known = false;

// The npm launcher that started this server and passes its stop signals on;
// 0 when there is none. A signal sent to the whole process group (Ctrl-C in a
// terminal, `kill -- -PGID`, a service manager) reaches both of us, so the
// same request comes twice: once directly, once relayed. Requests are counted
// apart by way and the larger count is what was asked for; a second signal
// sent on purpose raises both.
pid_t g_launcher = 0;
std::atomic<int> g_direct_stops{0};
std::atomic<int> g_relayed_stops{0};

bool RelayedByLauncher(const siginfo_t* info) {
  return g_launcher > 0 && info != nullptr && info->si_code == SI_USER &&
         info->si_pid == g_launcher;
}

// Puts /dev/null under standard input, so that a read blocked in it (restarted
// after the handler) or one about to start ends at once with no bytes; the
// reader then finds the stop flag. Watching a second descriptor instead
// would cost a poll before every read.
// A second signal ends the process at once, by the signal's own default
// action: whoever sent it twice does not want to wait for the call in hand.
extern "C" void OnStopSignal(int signal_number, siginfo_t* info, void*) {
  const bool relayed = RelayedByLauncher(info);
  std::atomic<int>& same_way = relayed ? g_relayed_stops : g_direct_stops;
  const std::atomic<int>& other_way = relayed ? g_direct_stops : g_relayed_stops;
  const int requests = std::max(same_way.fetch_add(1) + 1, other_way.load());
  if (requests >= 2) {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    return;
  }
  g_stop.store(true);
  int saved = errno;
  if (g_null_input >= 0) ::dup2(g_null_input, STDIN_FILENO);
  errno = saved;
}

// Only interrupts a blocked read (no SA_RESTART): the reader then finds the
// null device under standard input.
extern "C" void OnWakeReader(int) {}

// Started by the launcher, which names itself in ORVANE_MCP_LAUNCHER_PID:
// the server is to end with it, or a launcher killed outright would leave the
// server serving the host's pipe. On Linux the kernel sends the death signal;
// a launcher gone before that was asked for shows as a parent that is no
// longer the one named.
void FollowLauncher() {
  const std::string named = GetEnv("ORVANE_MCP_LAUNCHER_PID");
  if (named.empty()) return;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(named.data(), named.data() + named.size(), pid);
  if (error != std::errc() || end != named.data() + named.size() || pid <= 1) return;
#ifdef __linux__
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (::getppid() != pid) {
    LogLine("the launcher that started this server (process " + named + ") has ended");
    std::_Exit(1);
  }
  g_launcher = pid;
}

// One locked write of the whole text, failing with `name` in its error.
// Flattened: every answer goes through here, and the write loop is worth
// having in line.
[[gnu::flatten]] base::Status WriteStream(int fd, const char* name, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(StreamMutex());
  if (base::Status written = WriteAll(fd, bytes); !written) {
    return base::Fail(std::string("write ") + name + ": " + written.error());
  }
  return base::Ok{};
}

}  // namespace

std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

base::Status SystemRandom(void* out, std::size_t size) {
  auto* at = static_cast<unsigned char*>(out);
  while (size > 0) {
    const ssize_t got = ::getrandom(at, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return base::Fail("getrandom: " + ErrnoText(errno));
    }
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return base::Ok{};
}

base::Status WriteStdout(std::string_view bytes) {
  return WriteStream(STDOUT_FILENO, "/dev/stdout", bytes);
}

base::Status WriteStderr(std::string_view bytes) {
  return WriteStream(STDERR_FILENO, "/dev/stderr", bytes);
}

void ClaimStandardStreams() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one: those below it are taken by now.
    ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

void InstallStopSignals() {
  if (g_null_input < 0) g_null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  FollowLauncher();
  struct sigaction action {};
  action.sa_sigaction = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  g_reader = ::pthread_self();
  g_reader_known = true;
  // A closed standard output must surface as a failed write, not kill the process.
  ::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
  return g_stop.load();
}

base::Result<StdinRead> ReadStdin(std::string& buffer) {
  for (;;) {
    if (StopRequested()) return StdinRead::kStopped;
    char chunk[65536];
    ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A descriptor the parent left non-blocking is waited on.
        pollfd readable = {STDIN_FILENO, POLLIN, 0};
        if (::poll(&readable, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return base::Fail("read /dev/stdin: " + ErrnoText(errno));
    }
    if (n == 0) return StopRequested() ? StdinRead::kStopped : StdinRead::kEnded;
    buffer.append(chunk, static_cast<size_t>(n));
    return StdinRead::kData;
  }
}

void InterruptStdinRead() {
  if (g_null_input < 0) g_null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (g_null_input >= 0) ::dup2(g_null_input, STDIN_FILENO);
  // SIGURG is ignored by default and never sent to a process whose input is
  // no socket it asked for: a safe way to wake the reading thread.
  struct sigaction wake {};
  wake.sa_handler = OnWakeReader;
  sigemptyset(&wake.sa_mask);
  ::sigaction(SIGURG, &wake, nullptr);
  if (g_reader_known && !::pthread_equal(g_reader, ::pthread_self()))
    ::pthread_kill(g_reader, SIGURG);
}

}  // namespace platform
