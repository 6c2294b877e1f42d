#include "base/json_write.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"

namespace base {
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

void AppendJsonString(std::string& out, std::string_view text) {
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
  // The rare text with invalid UTF-8 goes through the dump, whose
  // replacement rules the bytes on the wire follow.
  if ((high & 0x80) != 0 && !IsValidUtf8(text)) {
    out += nlohmann::json(std::string(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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

}  // namespace base
