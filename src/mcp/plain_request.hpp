#pragma once

#include <optional>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp::jsonrpc {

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

}  // namespace mcp::jsonrpc
