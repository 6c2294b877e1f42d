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
struct LongCall;

// A request's params, taken apart once, the same whichever reader read the
// line: the members that carry a request's weight in their own places, the
// rest as read.
// Documents are held as optionals, so that a request without params (most
// of them) has none to build or destroy.
struct RequestParams {
  std::optional<Json> meta;       // "_meta" when an object
  std::string name;               // "name" when a text: the tool a call names
  std::optional<Json> arguments;  // "arguments" when an object
  // Every other member (and one of the above of another type); the params
  // themselves when they are no object; absent when the params were.
  std::optional<Json> rest;

  // The same, null when absent.
  const Json& Meta() const { return meta ? *meta : Null(); }
  const Json& Rest() const { return rest ? *rest : Null(); }

 private:
  static const Json& Null() {
    static const Json null;
    return null;
  }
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
  // Where a tools/call that must run off the reading loop is put instead of
  // being run; null when the caller runs every call in line.
  std::optional<LongCall>* deferred = nullptr;
};

// What a line gets: one line to write, or nothing.
using Answer = std::optional<std::string>;

// The params the general parser read (null when absent), taken apart into
// `out`, which holds none yet.
void TakeParams(Json params, RequestParams& out);
// The same for the params the plain reader read: its texts are copied, its
// objects moved. A request without params costs nothing here.
void TakeParams(jsonrpc::PlainRequest& plain, RequestParams& out);

}  // namespace mcp
