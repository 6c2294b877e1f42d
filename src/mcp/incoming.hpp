#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp {

namespace jsonrpc {
struct PlainRequest;
}
struct LongCall;

// One request as every row of the method table sees it, whichever reader took
// its line apart. The texts are views into what that reader holds.
struct Incoming {
  std::string_view id_text;  // the id as written
  std::string_view method;
  Json params;  // null when absent, and when the plain reader took the line apart
  // The plain reader's params instead: a text name, objects as arguments and
  // _meta, nothing else, so they fit what every row of the method table reads.
  jsonrpc::PlainRequest* plain = nullptr;
  bool modern = false;        // carried the per-request _meta of the 2026-07-28 era
  std::string_view era_tail;  // members every modern result carries; empty for legacy
  std::string line;           // storage the answer line is written into, taken over from the last
  // Where a tools/call that must run off the reading loop is put instead of
  // being run; null when the caller runs every call in line.
  std::optional<LongCall>* deferred = nullptr;
};

// What a line gets: one line to write, or nothing.
using Answer = std::optional<std::string>;

// The two answer kinds for `request`, with its id as written, written into
// the request's line storage. A modern result gets its era's members here and
// nowhere else; `result` is a compact JSON object put in as it stands.
std::string ResultAnswer(Incoming& request, std::string_view result);
std::string ErrorAnswer(Incoming& request, int code, std::string_view message,
                        std::string_view data = {});

}  // namespace mcp
