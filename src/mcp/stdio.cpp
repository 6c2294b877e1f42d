#include <string>
#include <utility>

#include "mcp/call_desk.hpp"
#include "mcp/server.hpp"
#include "platform/platform.hpp"

namespace mcp {

namespace {

constexpr const char* kCanceled = "context canceled";
// An answer's storage is kept for the next one up to this size; a rare huge
// answer is not held for the rest of the session.
constexpr size_t kKeptAnswer = 64 * 1024;

// A line this long is handed to the server whole instead of lent, so that
// it can free it before the request is served.
constexpr size_t kHandedOverLine = size_t{64} << 10;

// The line in buffer[start, end) taken out of it; the buffer keeps what
// follows the line's line feed.
std::string TakeLine(std::string& buffer, size_t start, size_t end) {
  std::string rest = buffer.substr(end + 1);
  buffer.resize(end);
  buffer.erase(0, start);
  std::string line = std::move(buffer);
  buffer = std::move(rest);
  return line;
}

// Writes `line` and its line feed; the error's text when that fails.
base::Status WriteLine(std::string& line) {
  line.push_back('\n');
  if (base::Status written = platform::WriteStdout(line); !written) {
    std::string error = "failed to write response: " + written.error();
    platform::LogLine("Error handling message: " + error);
    return base::Fail(error);
  }
  return base::Ok{};
}

// Ends what is still open, then the serving with `outcome`; a failed write
// off the reading loop comes first, as it happened first.
base::Status Finish(Server& server, const CallDesk& desk, base::Status outcome) {
  if (base::Status written = desk.Failure(); !written) return written;
  for (std::string& line : server.Closing()) {
    if (base::Status written = WriteLine(line); !written) return written;
  }
  return outcome;
}

}  // namespace

base::Status ServeStdio(Server& server) {
  CallDesk desk(server, WriteLine);
  // A stop ends the call in hand early and drops what waits behind it.
  auto stopped = [&server, &desk] {
    desk.Stop();
    return Finish(server, desk, base::Fail(kCanceled));
  };
  std::string buffer;
  std::string spare;                 // the last answer, written: its storage takes the next one
  size_t line_start = 0;             // first byte of buffer not yet handled
  size_t scanned = 0;                // no line feed in [line_start, scanned)
  std::optional<LongCall> deferred;  // a call the last line handed over, once
  for (;;) {
    if (platform::StopRequested()) return stopped();
    size_t line_end = buffer.find('\n', scanned);
    if (line_end == std::string::npos) {
      buffer.erase(0, line_start);
      line_start = 0;
      scanned = buffer.size();
      const base::Result<platform::StdinRead> read = platform::ReadStdin(buffer);
      if (!read) {
        platform::LogLine("Error reading input: " + read.error());
        desk.Stop();
        return base::Fail(read.error());
      }
      switch (read.value()) {
        case platform::StdinRead::kData:
          continue;
        case platform::StdinRead::kEnded:
          // An unterminated tail is dropped unhandled; what was taken is
          // answered first, unless an answer could not be written.
          if (base::Status written = desk.Failure(); written) {
            desk.EndOfInput();
          } else {
            desk.Stop();
          }
          return Finish(server, desk, base::Ok{});
        case platform::StdinRead::kStopped:
          platform::LogLine(std::string("Error reading input: ") + kCanceled);
          return stopped();
      }
      continue;
    }
    const std::string_view line =
        std::string_view(buffer).substr(line_start, line_end - line_start);
    if (desk.Busy() && desk.Offer(line)) {
      line_start = scanned = line_end + 1;
      if (base::Status written = desk.Failure(); !written) {
        desk.Stop();
        return written;
      }
      continue;
    }
    const bool handed_over = line.size() >= kHandedOverLine;
    std::optional<std::string> answer =
        handed_over ? server.HandleOwnedLine(TakeLine(buffer, line_start, line_end), &deferred)
                    : server.HandleLine(line, std::move(spare), &deferred);
    line_start = scanned = handed_over ? 0 : line_end + 1;
    if (deferred) {
      desk.Start(std::move(*deferred));
      deferred.reset();
      continue;
    }
    if (!answer) continue;
    if (base::Status written = WriteLine(*answer); !written) return written;
    if (answer->capacity() <= kKeptAnswer) spare = std::move(*answer);
  }
}

}  // namespace mcp
