#pragma once

// Everything that differs between operating systems: environment, files,
// standard streams, stop signals, local time. A port touches this room only.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The variable's value; unset and empty both give "".
std::string GetEnv(const char* name);

// "2006/01/02 15:04:05 " style prefix in local time.
std::string LocalTimestamp();

// One log line (prefix, message, line feed) on standard error in one write.
// Lines from any writer never interleave.
void LogLine(std::string_view message);

// Writes all bytes to standard output in one locked write and flushes; the
// error's text on failure.
std::optional<std::string> WriteStdout(std::string_view bytes);

// Puts the null device on each of standard input, output and error that the
// process was started without, before any other descriptor can take its
// number and be read as input or receive the answers.
void ClaimStandardStreams();

// Stop signals (SIGINT, SIGTERM): after Install, neither ends the process; the
// first one makes StopRequested() true and wakes ReadStdin.
void InstallStopSignals();
bool StopRequested();

enum class ReadStatus { kData, kEndOfInput, kStopped, kError };
struct ReadOutcome {
  ReadStatus status = ReadStatus::kData;
  std::string error;  // kError: the system's text
};
// Waits for bytes on standard input or a stop signal, whichever comes first;
// appends what one read returned to `buffer`.
ReadOutcome ReadStdin(std::string& buffer);

// Whole-file read. not_found is set when the file or a directory of its path
// does not exist.
struct FileRead {
  std::string bytes;
  std::optional<std::string> error;
  bool not_found = false;
};
FileRead ReadFile(const std::string& path);

// Writes a temporary file beside `path` with owner-only permissions, then
// renames it over `path`, so readers see the old file or the new one, never a
// half-written one. The error's text on failure.
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
