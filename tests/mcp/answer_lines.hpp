/*
 * Joins JSON-RPC 2.0 lines from pieces of text without a JSON writer, so the expected bytes do not
 * depend on the code under test.
 */
#pragma once

// Request and answer lines written out for byte comparisons.

#include <string>

namespace mcplines {

// id and message go in raw: a text id brings its own quotes, and quotes inside message must
// already be escaped.
inline std::string Err(const std::string& id, int code, const std::string& message) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) +
         R"(,"message":")" + message + R"("}})";
}
inline std::string Ok(const std::string& id, const std::string& result) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":)" + result + "}";
}
inline std::string Req(const std::string& id, const std::string& method,
                       const std::string& params = "") {
  std::string line = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method + "\"";
  if (!params.empty()) line += R"(,"params":)" + params;
  return line + "}";
}

}  // namespace mcplines
