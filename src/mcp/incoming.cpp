/*
 * Splits request params into their separate places, from either a parsed document or a plain
 * request.
 */
#include "mcp/incoming.hpp"

#include <utility>

#include "mcp/plain_request.hpp"

namespace mcp {
namespace {

// The member `key` of `object` moved out when `fits` says it is of its type.
template <typename Fits>
std::optional<Json> TakeMember(Json& object, const char* key, Fits fits) {
  auto it = object.find(key);
  if (it == object.end() || !fits(*it)) return std::nullopt;
  // Moved out before the erase, which invalidates the iterator.
  Json taken = std::move(*it);
  object.erase(it);
  return taken;
}

}  // namespace

void TakeParams(Json params, RequestParams& out) {
  if (!params.is_object()) {
    out.rest = std::move(params);
    return;
  }
  out.meta = TakeMember(params, "_meta", [](const Json& v) { return v.is_object(); });
  if (auto name = TakeMember(params, "name", [](const Json& v) { return v.is_string(); })) {
    out.name = std::move(name->get_ref<std::string&>());
  }
  out.arguments = TakeMember(params, "arguments", [](const Json& v) { return v.is_object(); });
  // Holds what was not taken: {"name":5,"arguments":{}} leaves {"name":5} here and out.name
  // untouched, while params whose members were all taken leave an empty object, not an absent one.
  out.rest = std::move(params);
}

void TakeParams(jsonrpc::PlainRequest& plain, RequestParams& out) {
  // Absent members leave `out` as it was, and rest is never set on this path.
  if (plain.meta) out.meta = std::move(plain.meta);
  if (plain.named) out.name = plain.name;
  if (plain.arguments) out.arguments = std::move(plain.arguments);
}

}  // namespace mcp
