#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/portable.hpp"

namespace testsupport {

// How long a wait for the child lasts unless a test says otherwise: ample for
// any answer of a working server, short enough that a hung one fails soon.
// Under AddressSanitizer the server parses and copies several times slower
// (a 10 MiB line takes seconds on a busy machine), so the bound grows with it.
inline constexpr std::chrono::milliseconds kDefaultWait =
    std::chrono::seconds(kSanitized ? 60 : 10);

// The command that starts `binary`: the binary itself, or, with
// ORVANE_TEST_LAUNCHER set (e.g. "wine"), the launcher and the same-named
// .exe from ORVANE_TEST_EXE_DIR (default: beside `binary`).
std::vector<std::string> ServerCommand(const std::string& binary);

// The server binary spawned over pipes, for end-to-end tests.
class ServerProcess {
 public:
  struct Options {
    std::string binary;                      // e.g. ORVANE_MCP_BINARY
    std::map<std::string, std::string> env;  // the whole environment of the child
    std::string working_dir;                 // "" = the test's own
    bool nonblocking_stdout = false;         // as a host that shares such a descriptor leaves it
    bool closed_stdin = false;               // the child starts without a standard input
    std::vector<std::string> args{};         // after the program name
  };

  explicit ServerProcess(Options options);
  ~ServerProcess();  // kills the child if it still runs
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  void Write(std::string_view bytes);     // raw bytes to the child's stdin
  void WriteLine(std::string_view line);  // bytes and a line feed
  void CloseStdin();
  void CloseStdout();  // the child's next answer then fails to write
  void Signal(int signal_number);

  // The next stdout line without its line feed; nullopt on timeout or end of output.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = kDefaultWait);
  // Sends a line and returns the next stdout line.
  std::optional<std::string> Call(std::string_view line);

  // Exit status once the child ended; nullopt on timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout = kDefaultWait);
  // The child's peak resident memory (VmHWM) while it runs; nullopt once it
  // is gone or where /proc does not tell.
  std::optional<long> PeakMemoryKiB() const;
  // Everything left on stdout after the child ended, and all of stderr.
  std::string RemainingStdout();
  std::string Stderr();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
