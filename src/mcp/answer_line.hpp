#pragma once

#include <string>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp::jsonrpc {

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
