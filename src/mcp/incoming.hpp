#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/era.hpp"
#include "mcp/types.hpp"

namespace mcp {

namespace jsonrpc {
struct PlainRequest;
}

// A request's params, taken apart once, the same whichever reader read the
// line: the members that carry a request's weight in their own places, the
// rest as read.
struct RequestParams {
  Json meta;                      // "_meta" when an object; null otherwise
  std::string name;               // "name" when a text: the tool a call names
  std::optional<Json> arguments;  // "arguments" when an object
  // Every other member (and one of the above of another type); the params
  // themselves when they are no object; null when absent.
  Json rest;
};

// One message as every row of the method table sees it. The texts are views
// into what the reader holds.
struct Incoming {
  std::string_view id_text;   // the id as written; empty for a notification
  bool notification = false;  // no id: nothing is answered but unreadable params
  std::string_view method;
  RequestParams params;
  Era era = Era::kLegacy;
  std::string line;  // storage the answer line is written into, taken over from the last
};

// What a line gets: one line to write, or nothing.
using Answer = std::optional<std::string>;

// The params the general parser read (null when absent), taken apart.
RequestParams ParamsOf(Json params);
// The params the plain reader read; its texts are copied, its objects moved.
RequestParams ParamsOf(jsonrpc::PlainRequest& plain);

}  // namespace mcp
