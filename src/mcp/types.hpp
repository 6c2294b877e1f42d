#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/call_context.hpp"

namespace mcp {

class CallControl;

using Json = nlohmann::json;                 // object members in ascending byte order
using OrderedJson = nlohmann::ordered_json;  // object members in insertion order

// One "tools/call" as a handler sees it.
struct CallToolRequest {
  std::string method;             // always "tools/call"
  std::string name;               // the tool's name as the client sent it
  std::optional<Json> arguments;  // an object; absent when the client sent none or null.
                                  // Every number in it is held as a double.
  Json meta;                      // params._meta, null when absent
  // Set for a call that runs off the reading loop (see mcp::CallControl);
  // null for one that runs in line, which nothing interrupts.
  CallControl* control = nullptr;
};

struct TextContent {
  std::string text;
};

struct CallToolResult {
  std::vector<TextContent> content;
  bool is_error = false;

  static CallToolResult Text(std::string text) { return {{TextContent{std::move(text)}}, false}; }
  static CallToolResult Error(std::string text) { return {{TextContent{std::move(text)}}, true}; }
};

// What a handler gives back: a tool result, or an error that the client will
// receive as a JSON-RPC error (-32603). A result returned beside an error is dropped.
struct ToolResponse {
  std::optional<CallToolResult> result;
  std::optional<std::string> error;

  static ToolResponse Ok(CallToolResult r) { return {std::move(r), std::nullopt}; }
  static ToolResponse Fail(std::string e) { return {std::nullopt, std::move(e)}; }
};

using ToolHandler = std::function<ToolResponse(const orvane::CallContext&, const CallToolRequest&)>;

// Wraps the next handler of the chain; the first registered is outermost.
using ToolMiddleware = std::function<ToolHandler(ToolHandler next)>;

}  // namespace mcp
