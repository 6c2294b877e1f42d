/*
 * Wraps the library's dump; indent -1 keeps output on one line.
 */
#include "mcp/json_text.hpp"

namespace mcp::jsonrpc {

std::string Dump(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace mcp::jsonrpc
