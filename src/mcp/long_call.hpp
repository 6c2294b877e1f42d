#pragma once

#include <functional>
#include <string>

#include "mcp/call_control.hpp"
#include "mcp/incoming.hpp"
#include "mcp/types.hpp"

namespace mcp {

class ToolTable;

// A tools/call that runs off the reading loop: a long-running tool in either
// era, and any tool in the modern era, where a cancelled call must not be
// answered. The serving loop runs it on a thread of its own and goes on
// reading meanwhile.
struct LongCall {
  std::string id_text;  // the request's id as written
  Json id;              // the same, read: what a cancellation names
  // The request's _meta.progressToken as written when it is a text or an
  // integer, as both eras require; "" otherwise, and then no progress is sent.
  std::string progress_token;
  ToolTable* tools = nullptr;  // for CallControl::CallTool
  // Runs the call; its answer line, or nothing when it was cancelled.
  std::function<Answer(CallControl&)> run;
};

// The progress token of `meta` (a request's _meta) as LongCall holds it.
std::string ProgressTokenOf(const Json& meta);

// {"jsonrpc":"2.0","method":"notifications/progress","params":{…}} for
// `token` as written; `total` <= 0 leaves the total out, an empty message too.
std::string ProgressLine(std::string_view token, double progress, double total,
                         std::string_view message);

}  // namespace mcp
