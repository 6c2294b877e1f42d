#pragma once

#include <atomic>
#include <chrono>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp {

// What asks a call to end before it is done, weakest first; a later, stronger
// one replaces a weaker one, never the other way round.
enum class Interruption {
  kNone,
  kInputEnded,  // the input is over: a wait answers with what it has, an upload goes on
  kStopSignal,  // the first SIGINT/SIGTERM: answer now, the process ends after it
  kCancelled,   // the client cancelled the request: nothing is sent for it
};

// What a long-running tool's handler gets beside its request
// (CallToolRequest::control): whether it should stop, a clock and a wait that
// both end at an interruption, a progress sink, and the road every other tool
// takes. The serving loop gives one to each call it runs off the reading
// loop; tests give a fake one with a clock of their own.
class CallControl {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~CallControl() = default;

  [[nodiscard]] virtual Interruption Interrupted() const = 0;
  // Waits until `deadline` or an interruption, whichever comes first; what
  // interrupted it, kNone when the deadline came.
  virtual Interruption WaitUntil(Clock::time_point deadline) = 0;
  [[nodiscard]] virtual Clock::time_point Now() const = 0;

  // Whether the request carried a usable progress token; without one
  // Progress sends nothing.
  [[nodiscard]] virtual bool WantsProgress() const = 0;
  // One notifications/progress for the request's token. `progress` must grow
  // from one notification to the next; `total` <= 0 leaves the total out.
  virtual void Progress(double progress, double total, std::string_view message) = 0;

  // Another tool's call by its name, through the same chain (recovery, access
  // token) as a call the client makes; the control travels with it.
  virtual ToolResponse CallTool(std::string_view name, Json arguments) = 0;

  // Turns true when the client cancelled the call, for a transfer that
  // checks a flag as it goes (an HTTP progress callback).
  [[nodiscard]] virtual const std::atomic<bool>* CancelledFlag() const = 0;
};

}  // namespace mcp
