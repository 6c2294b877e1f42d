#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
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

// What a handler gives back: a tool result (which may itself be flagged an
// error for the model to read), or a failure that the client receives as a
// JSON-RPC error (-32603). True when it holds the result.
class ToolResponse : public base::Result<CallToolResult> {
 public:
  using base::Result<CallToolResult>::Result;
  static ToolResponse Ok(CallToolResult result) { return ToolResponse(std::move(result)); }
  static ToolResponse Fail(std::string error) { return ToolResponse(base::Fail(std::move(error))); }
};

using ToolHandler = std::function<ToolResponse(const orvane::CallContext&, const CallToolRequest&)>;

// Wraps the next handler of the chain; the first registered is outermost.
using ToolMiddleware = std::function<ToolHandler(ToolHandler next)>;

}  // namespace mcp
