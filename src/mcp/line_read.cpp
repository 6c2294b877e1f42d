#include "mcp/line_read.hpp"

#include <algorithm>
#include <string>

#include "base/ascii.hpp"
#include "base/json_nesting.hpp"
#include "base/json_read.hpp"
#include "mcp/answer_line.hpp"
#include "mcp/json_rpc.hpp"

namespace mcp::jsonrpc {
namespace {

// The code unit of the four hex digits at text[at], or -1.
int HexQuad(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return -1;
  int unit = 0;
  for (char c : text.substr(at, 4)) {
    const int digit = base::HexDigitValue(c);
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

// An escape of U+FFFD, as long as the escape of one surrogate half.
constexpr std::string_view kReplacement = "\\ufffd";

// What one pass over the raw line finds before the parser sees it.
struct LineScan {
  bool refused = false;                 // past the nesting limit
  std::optional<std::string> repaired;  // the line with lone surrogates replaced
};

// Clients do send lone surrogate escapes (a text cut inside an emoji); the
// grammar allows them but the parser refuses the whole line, which would leave
// the request unanswered under its id. Each unpaired half is rewritten as
// U+FFFD, an escape of the same length, in the pass that counts the line's
// nesting, so the parser itself never has to watch the depth. With `writable`
// (the text `line` views) the halves are replaced there, which keeps a huge
// line from being held twice.
LineScan ScanLine(std::string_view line, std::string* writable) {
  LineScan scan;
  // `at` is on the backslash; returns the escape's last byte.
  auto repair = [&](size_t at) -> size_t {
    if (at + 1 >= line.size() || line[at + 1] != 'u') return at + 1;  // a one-character escape
    const int unit = HexQuad(line, at + 2);
    if (unit < 0) return at + 1;  // the parser reports it
    const bool paired = IsHighSurrogate(unit) && line.substr(at + 6, 2) == "\\u" &&
                        IsLowSurrogate(HexQuad(line, at + 8));
    if (paired) return at + 11;
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      if (writable == nullptr && !scan.repaired) scan.repaired.emplace(line);
      std::string& repaired = writable != nullptr ? *writable : *scan.repaired;
      std::copy_n(kReplacement.data(), kReplacement.size(), repaired.begin() + at);
    }
    return at + 5;
  };
  scan.refused = !base::NestingWithin(line, base::kMaxJsonNesting, repair);
  return scan;
}

}  // namespace

std::optional<Json> ReadLine(std::string_view raw_line, std::string* writable) {
  // The quick reader refuses NUL bytes, unpaired surrogate halves and nesting
  // deeper than its own limit, which is below the one here: what it reads
  // needs none of the checks that follow.
  if (std::optional<Json> quick = base::ReadJsonQuick(raw_line)) return quick;
  // The parser takes a NUL byte for the end of its input and would accept
  // whatever came before it; no valid line holds one, raw or inside a text.
  if (raw_line.find('\0') != std::string_view::npos) return std::nullopt;
  const LineScan scan = ScanLine(raw_line, writable);
  if (scan.refused) return std::nullopt;
  const std::string_view line = scan.repaired ? std::string_view(*scan.repaired) : raw_line;
  Json value = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

namespace {

// Just past the string whose opening quote is at line[at].
size_t PastText(std::string_view line, size_t at) {
  for (size_t i = at + 1; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      return i + 1;
    }
  }
  return line.size();
}

// Just past the value that starts at line[at] (white space before it skipped):
// a text, a container with everything inside it, or a bare word or number.
size_t PastValue(std::string_view line, size_t at) {
  int depth = 0;
  for (size_t i = at; i < line.size();) {
    const char c = line[i];
    if (c == '"') {
      i = PastText(line, i);
      if (depth == 0) return i;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') {
      if (depth == 0) return i;  // the closer of the object around the value
      if (--depth == 0) return i + 1;
    }
    if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) return i;
    ++i;
  }
  return line.size();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t SkipBlanks(std::string_view line, size_t at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

// The text of the last top-level member named "id" of the object `line`
// holds, which the parser has read already; a name written with escapes is
// decoded before it is compared.
std::string_view LastIdText(std::string_view line) {
  std::string_view found;
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // the parser skips a BOM
  size_t at = SkipBlanks(line, 0) + 1;                             // past '{'
  while (at < line.size()) {
    at = SkipBlanks(line, at);
    if (at >= line.size() || line[at] != '"') break;
    const size_t name_end = PastText(line, at);
    const std::string_view name = line.substr(at, name_end - at);
    const bool is_id = name == "\"id\"" || (name.find('\\') != std::string_view::npos &&
                                            Json::parse(name, nullptr, false) == "id");
    at = SkipBlanks(line, SkipBlanks(line, name_end) + 1);  // past ':'
    const size_t value_end = PastValue(line, at);
    if (is_id) found = line.substr(at, value_end - at);
    at = SkipBlanks(line, value_end) + 1;  // past ',' or '}'
  }
  return found;
}

}  // namespace

std::string IdAsWritten(std::string_view line, const Json& id) {
  if (!id.is_number()) return IdText(id);
  const std::string_view written = LastIdText(line);
  return written.empty() ? IdText(id) : std::string(written);
}

}  // namespace mcp::jsonrpc
