// The real server plus a few tools that only the end-to-end tests call: they
// throw, sleep, or show what reached them.
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "mcp/call_control.hpp"
#include "server/bootstrap.hpp"

namespace {

using mcp::CallToolRequest;
using mcp::CallToolResult;
using mcp::ToolResponse;

// The arguments come back as null when the call sent none, so a test can tell an absent member
// from an empty object.
tools::ToolEntry Echo() {
  return {mcp::Tool{"test_echo", "Shows its arguments and call context."},
          [](const orvane::CallContext& ctx, const CallToolRequest& request) {
            mcp::Json seen;
            seen["arguments"] = request.arguments.value_or(nullptr);
            seen["access_token"] = ctx.Value("access_token");
            // An indent of -1 keeps the dump on one line, and ASCII escaping is off so other
            // characters appear as they are. The replace handler matters for invalid UTF-8: the
            // default handler would throw from dump().
            return ToolResponse::Ok(CallToolResult::Text(
                seen.dump(-1, ' ', false, mcp::Json::error_handler_t::replace)));
          }};
}

// The lambda names its return type because a body that only throws would deduce void.
tools::ToolEntry Panic() {
  return {mcp::Tool{"test_panic"},
          [](const orvane::CallContext&, const CallToolRequest&) -> ToolResponse {
            throw std::runtime_error("boom");
          }};
}

// An int does not derive from std::exception, so a handler for that type does not match it; only a
// catch-all or a handler for int does.
tools::ToolEntry PanicWithoutStdException() {
  return {mcp::Tool{"test_panic_unknown"},
          [](const orvane::CallContext&, const CallToolRequest&) -> ToolResponse { throw 42; }};
}

// Marks the moment it runs by creating "started_file", so a test can signal
// the server while a call is in hand.
constexpr mcp::Param kSleepParams[] = {
    mcp::String("started_file").Required(),
    mcp::Number("ms").Required(),
};

tools::ToolEntry Sleep() {
  return {mcp::Tool{"test_sleep", "", kSleepParams},
          [](const orvane::CallContext&, const CallToolRequest& request) {
            // value() works on objects only, so a call without arguments reads as an empty object
            // and both lookups use their fallbacks.
            const mcp::Json args = request.arguments.value_or(mcp::Json::object());
            // The stream is a temporary that closes at the end of this statement, so the file and
            // its text are written out before the sleep begins.
            std::ofstream(args.value("started_file", std::string("started"))) << "started\n";
            std::this_thread::sleep_for(
                std::chrono::milliseconds(static_cast<long>(args.value("ms", 0.0))));
            return ToolResponse::Ok(CallToolResult::Text("slept"));
          }};
}

constexpr mcp::Param kLongParams[] = {
    mcp::Number("ms").Required(),
};

constexpr const char* InterruptionName(mcp::Interruption why) {
  switch (why) {
    case mcp::Interruption::kNone:
      return "none";
    case mcp::Interruption::kInputEnded:
      return "input ended";
    case mcp::Interruption::kStopSignal:
      return "stop signal";
    case mcp::Interruption::kCancelled:
      return "cancelled";
  }
  return "?";
}

// Waits `ms` on its control, one progress step per 100 ms, and says what
// ended the wait.
tools::ToolEntry Long() {
  return {mcp::Tool{.name = "test_long",
                    .description = "Waits off the reading loop, reporting progress.",
                    .params = kLongParams,
                    .long_running = true},
          [](const orvane::CallContext&, const CallToolRequest& request) {
            const mcp::Json args = request.arguments.value_or(mcp::Json::object());
            mcp::CallControl* control = request.control;
            // Without a control there is nothing to wait on, so the call answers at once and
            // ignores "ms".
            if (control == nullptr) return ToolResponse::Ok(CallToolResult::Text("in line"));
            const auto start = control->Now();
            const auto end =
                start + std::chrono::milliseconds(static_cast<long>(args.value("ms", 0.0)));
            mcp::Interruption why = mcp::Interruption::kNone;
            // Deadlines count from the start, not from the last wake-up, so delays do not add up.
            // With ms at 250 the waits end at 100, 200 and 250, giving steps 1, 2 and 3 when
            // nothing interrupts. With 0 the body never runs and the answer is "none".
            for (int step = 1; why == mcp::Interruption::kNone && control->Now() < end; ++step) {
              why =
                  control->WaitUntil(std::min(end, start + step * std::chrono::milliseconds(100)));
              if (why == mcp::Interruption::kNone) control->Progress(step, 0, "step");
            }
            return ToolResponse::Ok(CallToolResult::Text(InterruptionName(why)));
          }};
}

}  // namespace

int main() {
  return server::ServeOnStdio({
      Echo(),
      Panic(),
      PanicWithoutStdException(),
      Sleep(),
      Long(),
  });
}
