#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "mcp/long_call.hpp"
#include "mcp/options.hpp"
#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace mcp {

// JSON-RPC 2.0 dispatch for one MCP server. Knows nothing of transports: a
// line goes in, the answer line (without its line feed) comes out.
class Server {
 public:
  Server(std::string name, std::string version, std::initializer_list<ServerOption> options);

  // Registers under tool.name; a later tool of the same name replaces it. The
  // definition is only referred to, see mcp::Tool.
  // A higher `group` is listed after every tool of a lower one.
  void AddTool(Tool tool, ToolHandler handler, int group = 0);

  // The answer to one input line, or nothing (notifications, client answers).
  // The answer is written into `spare`'s storage: a serving loop that hands
  // back each answer once written allocates only when one outgrows the last.
  // With `deferred` given, a tools/call that must run off the reading loop (a
  // long-running tool, any tool in the modern era) is put there instead of
  // being run, and nothing is answered yet; without it every call runs here.
  [[nodiscard]] std::optional<std::string> HandleLine(std::string_view line, std::string spare = {},
                                                      std::optional<LongCall>* deferred = nullptr);
  // The same for a line handed over whole: it is freed as soon as it is read,
  // before the request is served, so that a huge argument is not held as line
  // text beside the request that carries it on.
  [[nodiscard]] std::optional<std::string> HandleOwnedLine(
      std::string line, std::optional<LongCall>* deferred = nullptr);

  // What a line read while a long call is in hand is, as far as the serving
  // loop must know before its turn comes.
  struct LinePeek {
    enum class Kind { kPing, kCancellation, kOther } kind = Kind::kOther;
    Json id;         // the request's id; null for a notification or an unreadable line
    Json cancelled;  // a cancellation's requestId
  };
  [[nodiscard]] LinePeek Peek(std::string_view line) const;

  // The lines that end what is still open when the input ends: a completion
  // answer for every subscription not cancelled.
  [[nodiscard]] std::vector<std::string> Closing();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// Serves standard input and output until the input ends (success), a stop
// signal arrives or a read or write fails (the error's text). Stop signals are
// seen only after platform::InstallStopSignals, which the caller runs early so
// that a signal right after start-up cannot end the process.
base::Status ServeStdio(Server& server);

}  // namespace mcp
