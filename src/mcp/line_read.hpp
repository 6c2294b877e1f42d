#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp::jsonrpc {

// One input line as a JSON value; nullopt when the line is not exactly one
// complete value (blank, truncated, trailing bytes, invalid UTF-8, nested
// deeper than base::kMaxJsonNesting).
// `writable`, when given, holds the text `line` views and may be changed: what
// the reading repairs is then repaired in place rather than in a copy.
std::optional<Json> ReadLine(std::string_view line, std::string* writable = nullptr);

// The id of a request the parser read from `line`, as the answer writes it:
// a number exactly as written (the parser's double would round a long one),
// anything else as the writer writes the value.
std::string IdAsWritten(std::string_view line, const Json& id);

}  // namespace mcp::jsonrpc
