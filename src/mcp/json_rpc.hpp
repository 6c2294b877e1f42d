#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/json_text.hpp"
#include "mcp/types.hpp"

namespace mcp::jsonrpc {

inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kResourceNotFound = -32002;  // legacy era only
inline constexpr int kUnsupportedProtocolVersion = -32022;

// One input line as a JSON value; nullopt when the line is not exactly one
// complete value (blank, truncated, trailing bytes, invalid UTF-8, nested
// deeper than base::kMaxJsonNesting).
// `writable`, when given, holds the text `line` views and may be changed: what
// the reading repairs is then repaired in place rather than in a copy.
std::optional<Json> ReadLine(std::string_view line, std::string* writable = nullptr);

// A request in the shape clients send most, read without the parser: one
// object with no white space outside its arguments whose members are "jsonrpc":"2.0", an id of
// plain digits or plain printable ASCII text, a method of plain text and
// params, each once, in any order. Params may be absent, empty, or hold a
// "name" of plain text, an "arguments" object (only beside a name) and a
// "_meta" object, the objects read by the quick reader, each once. Any other line
// gives nullopt and goes to ReadLine; for a line that fits, the parser would
// find the same.
struct PlainRequest {
  std::string_view id_text;  // the id as written, quotes included
  std::string_view method;
  bool named = false;             // params held a "name"
  std::string_view name;          // its text, without quotes
  std::optional<Json> arguments;  // the "arguments" object; nullopt when absent
  std::optional<Json> meta;       // the "_meta" object; nullopt when absent
};
std::optional<PlainRequest> ReadPlainRequest(std::string_view line);

// The id of a request the parser read from `line`, as the answer writes it:
// a number exactly as written (the parser's double would round a long one),
// anything else as the writer writes the value.
std::string IdAsWritten(std::string_view line, const Json& id);
// An id's JSON text as the writer writes the value.
std::string IdText(const Json& id);
inline constexpr std::string_view kNullId = "null";

// Answer lines without their line feed, members in the order clients expect,
// the id as written. `result` and `data` are compact JSON texts put in as
// they stand; an empty `data` is left out. A non-empty `tail` (members
// without braces) joins the members of the object `result`.
std::string ResultLine(std::string_view id_text, std::string_view result,
                       std::string_view tail = {});
std::string ErrorLine(std::string_view id_text, int code, std::string_view message,
                      std::string_view data = {});
// The same written over `line`, whose storage is kept: a line reused from
// answer to answer allocates only when an answer outgrows it.
void WriteResultLine(std::string& line, std::string_view id_text, std::string_view result,
                     std::string_view tail = {});
void WriteErrorLine(std::string& line, std::string_view id_text, int code, std::string_view message,
                    std::string_view data = {});

}  // namespace mcp::jsonrpc
