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

// A request in the shape clients send most, read without the parser: one
// object with no white space outside its arguments whose members are "jsonrpc":"2.0", an id of
// plain digits or plain printable ASCII text, a method of plain text and
// params, each once, in any order. Params may be absent, empty, or hold a
// "name" of plain text and an "arguments" object the quick reader reads, each
// once. Any other line
// gives nullopt and goes to ReadLine; for a line that fits, the parser would
// find the same.
struct PlainRequest {
  std::string_view id_text;  // the id as written, quotes included
  std::string_view method;
  bool named = false;             // params held a "name"
  std::string_view name;          // its text, without quotes
  std::optional<Json> arguments;  // the "arguments" object; nullopt when absent
};
std::optional<PlainRequest> ReadPlainRequest(std::string_view line);

// Compact JSON that never throws: invalid UTF-8 in a text is replaced.
std::string Dump(const OrderedJson& value);
// Appends `text` as a JSON string, byte for byte as Dump writes it.
void AppendQuoted(std::string& out, std::string_view text);

// Answer lines without their line feed, members in the order clients expect.
// `result` is the result's compact JSON text, put in as it stands.
std::string ResultLine(const Json& id, std::string_view result);
// The same, with the id's JSON text as it stands (a PlainRequest's id_text).
std::string ResultLineForIdText(std::string_view id_text, std::string_view result);
std::string ErrorLine(const Json& id, int code, std::string_view message);
std::string ErrorLineForIdText(std::string_view id_text, int code, std::string_view message);
// An id's JSON text as the answer lines write it.
std::string IdText(const Json& id);

}  // namespace mcp::jsonrpc
