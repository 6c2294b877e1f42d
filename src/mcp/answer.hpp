#pragma once

#include <string>
#include <string_view>

#include "mcp/era.hpp"
#include "mcp/incoming.hpp"

namespace mcp {

struct ServerCore;

// The two answer kinds for `request`, with its id as written, written into
// the request's line storage. `result` is a compact JSON object put in as it
// stands; a modern result gets its era's members here and nowhere else.
std::string ResultAnswer(const ServerCore& core, Incoming& request, std::string_view result,
                         Keeping keeping = Keeping::kNone);
std::string ErrorAnswer(Incoming& request, int code, std::string_view message,
                        std::string_view data = {});

}  // namespace mcp
