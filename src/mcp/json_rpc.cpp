#include "mcp/json_rpc.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "base/json_read.hpp"
#include "base/utf8.hpp"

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
  bool refused = false;                 // past the nesting limit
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
  // The quick reader refuses NUL bytes, unpaired surrogate halves and nesting
  // deeper than its own limit, which is below the one here: what it reads
  // needs none of the checks that follow.
  if (std::optional<Json> quick = base::ReadJsonQuick(raw_line)) return quick;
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

namespace {

// A text of printable ASCII without escapes at line[at], which must be its
// opening quote; on success `at` is just past the closing quote.
std::optional<std::string_view> PlainText(std::string_view line, size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  const size_t start = at + 1;
  for (size_t i = start; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      at = i + 1;
      return line.substr(start, i - start);
    }
    if (c < 0x20 || c > 0x7E || c == '\\') return std::nullopt;
  }
  return std::nullopt;
}

// An id written as the parser would write it back: a text as above, or a
// whole number without sign or leading zero that fits any integer type.
std::optional<std::string_view> PlainId(std::string_view line, size_t& at) {
  const size_t start = at;
  if (at < line.size() && line[at] == '"') {
    if (!PlainText(line, at)) return std::nullopt;
    return line.substr(start, at - start);
  }
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  const size_t digits = at - start;
  if (digits == 0 || digits > 18 || (digits > 1 && line[start] == '0')) return std::nullopt;
  return line.substr(start, digits);
}

}  // namespace

namespace {

// The members of a plain object, from just past its '{' to just past its
// '}': each a plain-text name, ':' and a value that `on_member` reads from
// line[at] on, moving `at` past it. False when any member or `on_member` fails.
template <typename OnMember>
bool ReadPlainMembers(std::string_view line, size_t& at, OnMember on_member) {
  for (;;) {
    const std::optional<std::string_view> key = PlainText(line, at);
    if (!key || at >= line.size() || line[at] != ':') return false;
    ++at;
    if (!on_member(*key)) return false;
    if (at >= line.size()) return false;
    const char next = line[at++];
    if (next == '}') return true;
    if (next != ',') return false;
  }
}

// The object at line[at], read by the quick reader; `at` ends just past it.
std::optional<Json> PlainObject(std::string_view line, size_t& at) {
  if (at >= line.size() || line[at] != '{') return std::nullopt;
  size_t length = 0;
  std::optional<Json> object = base::ReadJsonQuickPrefix(line.substr(at), length);
  if (object) at += length;
  return object;
}

// Params at line[at]: "{}", or members "name" (plain text) and "arguments"
// (an object), each at most once.
bool ReadPlainParams(std::string_view line, size_t& at, PlainRequest& request) {
  if (line.substr(at, 2) == "{}") {
    at += 2;
    return true;
  }
  if (at >= line.size() || line[at] != '{') return false;
  ++at;
  const bool read = ReadPlainMembers(line, at, [&](std::string_view key) {
    if (key == "name" && !request.named) {
      const std::optional<std::string_view> name = PlainText(line, at);
      request.named = name.has_value();
      request.name = name.value_or("");
      return request.named;
    }
    if (key == "arguments" && !request.arguments) {
      request.arguments = PlainObject(line, at);
      return request.arguments.has_value();
    }
    return false;
  });
  return read && request.named;
}

}  // namespace

std::optional<PlainRequest> ReadPlainRequest(std::string_view line) {
  if (line.size() < 2 || line.front() != '{') return std::nullopt;
  PlainRequest request;
  bool seen_version = false, seen_id = false, seen_method = false, seen_params = false;
  size_t at = 1;
  const bool read = ReadPlainMembers(line, at, [&](std::string_view key) {
    if (key == "jsonrpc" && !seen_version) {
      seen_version = true;
      return PlainText(line, at) == "2.0";
    }
    if (key == "id" && !seen_id) {
      seen_id = true;
      const std::optional<std::string_view> id = PlainId(line, at);
      request.id_text = id.value_or("");
      return id.has_value();
    }
    if (key == "method" && !seen_method) {
      seen_method = true;
      const std::optional<std::string_view> method = PlainText(line, at);
      request.method = method.value_or("");
      return method.has_value();
    }
    if (key == "params" && !seen_params) {
      seen_params = true;
      return ReadPlainParams(line, at, request);
    }
    return false;
  });
  if (!read || at != line.size() || !seen_version || !seen_id || !seen_method) {
    return std::nullopt;
  }
  return request;
}

std::string Dump(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

namespace {

constexpr std::array<std::string_view, 0x20> kControlEscapes = {
    "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
    "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
    "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
    "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};

// What a byte becomes inside a JSON string: "" for itself, else its escape.
constexpr std::string_view EscapeOf(unsigned char c) {
  if (c < 0x20) return kControlEscapes[c];
  if (c == '"') return "\\\"";
  if (c == '\\') return "\\\\";
  return {};
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  // Bytes the escape table grows, per byte value: 1 for '"' and '\\', 1 or 5
  // for controls, 0 for the rest. Replies are full of quotes, so the result
  // is sized in one pass and filled in a second rather than grown escape by escape.
  static constexpr std::array<unsigned char, 256> kGrowth = [] {
    std::array<unsigned char, 256> growth{};
    for (int c = 0; c < 256; ++c) {
      growth[c] = static_cast<unsigned char>(EscapeOf(static_cast<unsigned char>(c)).size());
      if (growth[c] != 0) --growth[c];
    }
    return growth;
  }();
  std::size_t growth = 0;
  unsigned char high = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    growth += kGrowth[byte];
    high |= byte;
  }
  // The rare text with invalid UTF-8 goes through the writer, whose
  // replacement rules the bytes on the wire follow.
  if ((high & 0x80) != 0 && !base::IsValidUtf8(text)) {
    out += Dump(OrderedJson(std::string(text)));
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + text.size() + growth + 2);
  char* next = out.data() + at;
  *next++ = '"';
  if (growth == 0) {
    next = std::copy(text.begin(), text.end(), next);
  } else {
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (kGrowth[byte] == 0) {
        *next++ = c;
      } else {
        const std::string_view escape = EscapeOf(byte);
        next = std::copy(escape.begin(), escape.end(), next);
      }
    }
  }
  *next = '"';
}

namespace {

// The answer's fixed head up to the id; the id is written as it was read.
// `room` leaves space for the rest and the line feed the writer adds.
std::string LineHeadForIdText(std::string_view id_text, size_t room) {
  constexpr std::string_view kHead = R"({"jsonrpc":"2.0","id":)";
  std::string line;
  line.reserve(kHead.size() + id_text.size() + room);
  line += kHead;
  line += id_text;
  return line;
}

std::string LineHead(const Json& id, size_t room) {
  return LineHeadForIdText(IdText(id), room);
}

std::string ResultTail(std::string line, std::string_view result) {
  line += R"(,"result":)";
  line += result;
  line += '}';
  return line;
}

}  // namespace

std::string ResultLine(const Json& id, std::string_view result) {
  return ResultTail(LineHead(id, result.size() + 12), result);
}

std::string ResultLineForIdText(std::string_view id_text, std::string_view result) {
  return ResultTail(LineHeadForIdText(id_text, result.size() + 12), result);
}

std::string ErrorLine(const Json& id, int code, std::string_view message) {
  return ErrorLineForIdText(IdText(id), code, message);
}

std::string ErrorLineForIdText(std::string_view id_text, int code, std::string_view message) {
  std::string line = LineHeadForIdText(id_text, message.size() + 48);
  line += R"(,"error":{"code":)";
  line += std::to_string(code);
  line += R"(,"message":)";
  AppendQuoted(line, message);
  line += "}}";
  return line;
}

std::string IdText(const Json& id) {
  return id.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace mcp::jsonrpc
