#pragma once

#include <string>
#include <string_view>

#include "base/json_write.hpp"
#include "mcp/types.hpp"

// The one way a text becomes JSON in this layer: answers, tool results and
// the tool list all quote through here, so their bytes agree.
namespace mcp::jsonrpc {

// Compact JSON that never throws: invalid UTF-8 in a text is replaced.
std::string Dump(const OrderedJson& value);
// Appends `text` as a JSON string, byte for byte as Dump writes it.
using base::AppendJsonString;

}  // namespace mcp::jsonrpc
