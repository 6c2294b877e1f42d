#include "support/server_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void MakePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
}

// ORVANE_MCP_BINARY in the environment puts another build of the server (the
// release binary) in place of the one built with the tests; a test-only
// server binary is left as it is.
std::string ServerBinary(const std::string& binary) {
  const char* other = std::getenv("ORVANE_MCP_BINARY");
  if (other == nullptr || *other == '\0' || binary != ORVANE_MCP_BUILT_BINARY) return binary;
  return other;
}

int MillisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// What a launcher such as wine reads from its environment.
constexpr const char* kLauncherVariables[] = {
    "HOME", "PATH", "USER", "WINEPREFIX", "WINEDEBUG", "WINESERVER", "WINEDLLOVERRIDES"};

// `file` as found on PATH, or as given when it holds a slash or is not found.
std::string OnPath(const std::string& file) {
  const char* path = std::getenv("PATH");
  if (file.find('/') != std::string::npos || path == nullptr) return file;
  std::string_view dirs(path);
  while (!dirs.empty()) {
    size_t end = dirs.find(':');
    std::string candidate = std::string(dirs.substr(0, end)) + "/" + file;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs.remove_prefix(end == std::string_view::npos ? dirs.size() : end + 1);
  }
  return file;
}

}  // namespace

std::vector<std::string> ServerCommand(const std::string& binary) {
  const char* launcher = std::getenv("ORVANE_TEST_LAUNCHER");
  const char* exe_dir = std::getenv("ORVANE_TEST_EXE_DIR");
  if (launcher == nullptr || *launcher == '\0') return {binary};
  std::string name = binary.substr(binary.rfind('/') + 1);
  std::string dir =
      exe_dir != nullptr && *exe_dir != '\0' ? exe_dir : binary.substr(0, binary.rfind('/') + 1);
  return {OnPath(launcher), dir + "/" + name + ".exe"};
}

struct ServerProcess::Impl {
  pid_t pid = -1;
  int in = -1;   // child's stdin, our write end
  int out = -1;  // child's stdout, our read end
  int err = -1;  // child's stderr, our read end
  std::string out_buffer;
  std::string err_buffer;
  bool out_closed = false;
  bool err_closed = false;
  std::optional<int> exit_status;

  // Reads what is ready on fd into buffer; false once the other end closed.
  static bool Drain(int fd, std::string& buffer) {
    char chunk[65536];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      buffer.append(chunk, static_cast<size_t>(n));
      return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
  }

  // Waits up to timeout for output on either pipe; stderr is always drained
  // too, so a chatty child never blocks on a full pipe.
  void Pump(int timeout_ms) {
    pollfd fds[2];
    nfds_t count = 0;
    if (!out_closed) fds[count++] = {out, POLLIN, 0};
    if (!err_closed) fds[count++] = {err, POLLIN, 0};
    if (count == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms > 10 ? 10 : timeout_ms));
      return;
    }
    int ready = ::poll(fds, count, timeout_ms);
    if (ready <= 0) return;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      bool is_out = fds[i].fd == out;
      if (!Drain(fds[i].fd, is_out ? out_buffer : err_buffer))
        (is_out ? out_closed : err_closed) = true;
    }
  }

  bool Reap(int options) {
    if (exit_status) return true;
    int status = 0;
    pid_t done = ::waitpid(pid, &status, options);
    if (done != pid) return false;
    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
};

ServerProcess::ServerProcess(Options options) : impl_(std::make_unique<Impl>()) {
  // A child that exits early must not take the test down with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> command = ServerCommand(ServerBinary(options.binary));
  std::map<std::string, std::string> env = options.env;
  if (command.size() > 1) {
    // The launcher needs its own settings; the tests' variables still win.
    for (const char* name : kLauncherVariables) {
      if (const char* value = std::getenv(name)) env.emplace(name, value);
    }
    // wine reads the Unix side's text (the environment, file names) in the
    // locale's character set; without a locale it takes ASCII and drops the
    // high bit of every other byte, so a UTF-8 path would reach the server
    // as another name.
    env.emplace("LC_CTYPE", "C.UTF-8");
  }
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  for (std::string& arg : options.args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  MakePipe(in);
  MakePipe(out);
  MakePipe(err);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    ::signal(SIGPIPE, SIG_DFL);
    if (options.closed_stdin) {
      ::close(STDIN_FILENO);
    } else {
      ::dup2(in[0], STDIN_FILENO);
    }
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // A pipe end that already had its standard number was not duplicated and
    // still carries close-on-exec.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::fcntl(fd, F_SETFD, 0);
    if (options.nonblocking_stdout) {
      ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    }
    if (!options.working_dir.empty() && ::chdir(options.working_dir.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  impl_->pid = pid;
  impl_->in = in[1];
  impl_->out = out[0];
  impl_->err = err[0];
}

ServerProcess::~ServerProcess() {
  if (!impl_->Reap(WNOHANG)) {
    ::kill(impl_->pid, SIGKILL);
    impl_->Reap(0);
  }
  CloseFd(impl_->in);
  CloseFd(impl_->out);
  CloseFd(impl_->err);
}

void ServerProcess::Write(std::string_view bytes) {
  while (!bytes.empty() && impl_->in >= 0) {
    ssize_t n = ::write(impl_->in, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the child is gone; what it did shows in its output and status
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void ServerProcess::WriteLine(std::string_view line) {
  std::string bytes(line);
  bytes.push_back('\n');
  Write(bytes);
}

void ServerProcess::CloseStdin() {
  CloseFd(impl_->in);
}

void ServerProcess::CloseStdout() {
  CloseFd(impl_->out);
  impl_->out_closed = true;
}

void ServerProcess::Signal(int signal_number) {
  ::kill(impl_->pid, signal_number);
}

std::optional<std::string> ServerProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (size_t end = impl_->out_buffer.find('\n'); end != std::string::npos) {
      std::string line = impl_->out_buffer.substr(0, end);
      impl_->out_buffer.erase(0, end + 1);
      return line;
    }
    if (impl_->out_closed || Clock::now() >= deadline) return std::nullopt;
    impl_->Pump(MillisLeft(deadline));
  }
}

std::optional<std::string> ServerProcess::Call(std::string_view line) {
  WriteLine(line);
  return ReadLine();
}

std::optional<int> ServerProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!impl_->Reap(WNOHANG)) {
    if (Clock::now() >= deadline) return std::nullopt;
    impl_->Pump(MillisLeft(deadline) < 20 ? MillisLeft(deadline) : 20);
  }
  // The child is gone; collect what it left in the pipes. A grandchild could
  // hold them open, hence the bound.
  const auto drain_deadline = Clock::now() + std::chrono::seconds(2);
  while ((!impl_->out_closed || !impl_->err_closed) && Clock::now() < drain_deadline) {
    impl_->Pump(MillisLeft(drain_deadline));
  }
  return impl_->exit_status;
}

std::string ServerProcess::RemainingStdout() {
  std::string rest = std::move(impl_->out_buffer);
  impl_->out_buffer.clear();
  return rest;
}

std::optional<long> ServerProcess::PeakMemoryKiB() const {
  std::ifstream status("/proc/" + std::to_string(impl_->pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

std::string ServerProcess::Stderr() {
  auto held = [this] { return impl_->out_buffer.size() + impl_->err_buffer.size(); };
  for (size_t seen = std::string::npos; !impl_->err_closed && seen != held();) {
    seen = held();
    impl_->Pump(0);
  }
  return impl_->err_buffer;
}

}  // namespace testsupport
