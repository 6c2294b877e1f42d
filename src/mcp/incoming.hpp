#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp {

// One request as every row of the method table sees it, whichever reader took
// its line apart.
struct Incoming {
  std::string id_text;  // the id as written
  std::string method;
  Json params;                // null when absent
  bool modern = false;        // carried the per-request _meta of the 2026-07-28 era
  std::string_view era_tail;  // members every modern result carries; empty for legacy
};

// What a line gets: one line to write, or nothing.
using Answer = std::optional<std::string>;

// The two answer kinds for `request`, with its id as written. A modern result
// gets its era's members here and nowhere else; `result` is a compact JSON
// object put in as it stands.
std::string ResultAnswer(const Incoming& request, std::string_view result);
std::string ErrorAnswer(const Incoming& request, int code, std::string_view message,
                        std::string_view data = {});

}  // namespace mcp
