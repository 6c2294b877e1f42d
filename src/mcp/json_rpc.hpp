#pragma once

// The JSON-RPC error codes this server answers with.

namespace mcp::jsonrpc {

inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kResourceNotFound = -32002;  // legacy era only
inline constexpr int kUnsupportedProtocolVersion = -32022;

}  // namespace mcp::jsonrpc
