#include "mcp/json_rpc.hpp"

#include <utility>

namespace mcp::jsonrpc {

std::optional<Json> ReadLine(std::string_view line) {
  bool too_deep = false;
  // The parser and the DOM builder keep their own stacks, so even 200,000
  // open brackets cost memory, not call depth; the callback only has to drop
  // whatever lies below the limit.
  auto limit = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= kMaxNesting) too_deep = true;
    return !too_deep;
  };
  Json value = Json::parse(line.begin(), line.end(), limit, /*allow_exceptions=*/false);
  if (too_deep || value.is_discarded()) return std::nullopt;
  return value;
}

std::string Dump(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string ResultLine(const Json& id, OrderedJson result) {
  OrderedJson line;
  line["jsonrpc"] = "2.0";
  line["id"] = OrderedJson(id);
  line["result"] = std::move(result);
  return Dump(line);
}

std::string ErrorLine(const Json& id, int code, std::string_view message) {
  OrderedJson error;
  error["code"] = code;
  error["message"] = std::string(message);
  OrderedJson line;
  line["jsonrpc"] = "2.0";
  line["id"] = OrderedJson(id);
  line["error"] = std::move(error);
  return Dump(line);
}

}  // namespace mcp::jsonrpc
