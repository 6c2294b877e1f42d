#pragma once

// The JSON-RPC error codes this server answers with, and the one limit on
// what a line may hold.

namespace mcp::jsonrpc {

inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kResourceNotFound = -32002;  // legacy era only
inline constexpr int kUnsupportedProtocolVersion = -32022;

// Containers nested deeper than this make a line unreadable. The limit keeps
// every later walk over a message (dump, argument conversion) shallow.
inline constexpr int kMaxNesting = 512;

}  // namespace mcp::jsonrpc
