#include "mcp/json_rpc.hpp"

#include <utility>

namespace mcp::jsonrpc {
namespace {

// The code unit of the four hex digits at text[at], or -1.
int HexQuad(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return -1;
  int unit = 0;
  for (char c : text.substr(at, 4)) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHighSurrogate(int unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(int unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Clients do send lone surrogate escapes (a text cut inside an emoji); the
// grammar allows them but the parser refuses the whole line, which would leave
// the request unanswered under its id. Each unpaired half is rewritten as
// U+FFFD, an escape of the same length; nullopt when there is none.
std::optional<std::string> WithoutLoneSurrogates(std::string_view line) {
  std::optional<std::string> repaired;
  bool in_string = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') in_string = !in_string;
    if (!in_string || line[i] != '\\') continue;
    if (++i >= line.size() || line[i] != 'u') continue;  // a one-character escape
    const int unit = HexQuad(line, i + 1);
    if (unit < 0) continue;  // the parser reports it
    const bool paired = IsHighSurrogate(unit) && line.substr(i + 5, 2) == "\\u" &&
                        IsLowSurrogate(HexQuad(line, i + 7));
    if (paired) {
      i += 10;
    } else {
      if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
        if (!repaired) repaired.emplace(line);
        repaired->replace(i - 1, 6, "\\ufffd");
      }
      i += 4;
    }
  }
  return repaired;
}

}  // namespace

std::optional<Json> ReadLine(std::string_view raw_line) {
  const std::optional<std::string> repaired = WithoutLoneSurrogates(raw_line);
  const std::string_view line = repaired ? std::string_view(*repaired) : raw_line;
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
