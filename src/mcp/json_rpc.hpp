#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp::jsonrpc {

inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kResourceNotFound = -32002;

// Containers nested deeper than this make a line unreadable. The limit keeps
// every later walk over a message (dump, argument conversion) shallow.
inline constexpr int kMaxNesting = 512;

// One input line as a JSON value; nullopt when the line is not exactly one
// complete value (blank, truncated, trailing bytes, invalid UTF-8, too deep).
std::optional<Json> ReadLine(std::string_view line);

// Compact JSON that never throws: invalid UTF-8 in a text is replaced.
std::string Dump(const OrderedJson& value);

// Answer lines without their line feed, members in the order clients expect.
// `result` is the result's compact JSON text, put in as it stands.
std::string ResultLine(const Json& id, std::string_view result);
std::string ErrorLine(const Json& id, int code, std::string_view message);

}  // namespace mcp::jsonrpc
