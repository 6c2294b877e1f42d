#include "mcp/json_rpc.hpp"

#include <string>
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

// What one pass over the raw line finds before the parser sees it.
struct LineScan {
  bool refused = false;                  // past the nesting limit
  std::optional<std::string> repaired;  // the line with lone surrogates replaced
};

// Clients do send lone surrogate escapes (a text cut inside an emoji); the
// grammar allows them but the parser refuses the whole line, which would leave
// the request unanswered under its id. Each unpaired half is rewritten as
// U+FFFD, an escape of the same length. The same pass counts brackets outside
// texts: in a valid line they are exactly its nesting, so the parser itself
// never has to watch the depth.
LineScan ScanLine(std::string_view line) {
  LineScan scan;
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!in_string) {
      if (c == '"') {
        in_string = true;
      } else if (c == '[' || c == '{') {
        if (++depth > kMaxNesting) {
          scan.refused = true;
          return scan;
        }
      } else if (c == ']' || c == '}') {
        --depth;
      }
      continue;
    }
    if (c == '"') {
      in_string = false;
      continue;
    }
    if (c != '\\') continue;
    if (++i >= line.size() || line[i] != 'u') continue;  // a one-character escape
    const int unit = HexQuad(line, i + 1);
    if (unit < 0) continue;  // the parser reports it
    const bool paired = IsHighSurrogate(unit) && line.substr(i + 5, 2) == "\\u" &&
                        IsLowSurrogate(HexQuad(line, i + 7));
    if (paired) {
      i += 10;
    } else {
      if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
        if (!scan.repaired) scan.repaired.emplace(line);
        scan.repaired->replace(i - 1, 6, "\\ufffd");
      }
      i += 4;
    }
  }
  return scan;
}

}  // namespace

std::optional<Json> ReadLine(std::string_view raw_line) {
  // The parser takes a NUL byte for the end of its input and would accept
  // whatever came before it; no valid line holds one, raw or inside a text.
  if (raw_line.find('\0') != std::string_view::npos) return std::nullopt;
  const LineScan scan = ScanLine(raw_line);
  if (scan.refused) return std::nullopt;
  const std::string_view line = scan.repaired ? std::string_view(*scan.repaired) : raw_line;
  Json value = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string Dump(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

namespace {

// The answer's fixed head up to the id; the id is written as it was read.
std::string LineHead(const Json& id, size_t room) {
  std::string line = R"({"jsonrpc":"2.0","id":)";
  std::string id_text = id.dump(-1, ' ', false, Json::error_handler_t::replace);
  line.reserve(line.size() + id_text.size() + room);
  line += id_text;
  return line;
}

}  // namespace

std::string ResultLine(const Json& id, std::string_view result) {
  std::string line = LineHead(id, result.size() + 12);
  line += R"(,"result":)";
  line += result;
  line += '}';
  return line;
}

std::string ErrorLine(const Json& id, int code, std::string_view message) {
  std::string text = Json(std::string(message)).dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string line = LineHead(id, text.size() + 40);
  line += R"(,"error":{"code":)";
  line += std::to_string(code);
  line += R"(,"message":)";
  line += text;
  line += "}}";
  return line;
}

}  // namespace mcp::jsonrpc
