#include "mcp/base64.hpp"

#include <cstdint>

namespace mcp {
namespace {

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string At(const char* what, size_t offset) {
  return std::string(what) + " at input byte " + std::to_string(offset);
}

}  // namespace

Base64Decoded DecodeBase64(std::string_view text) {
  Base64Decoded out;
  if (text.size() % 4 != 0) {
    out.error =
        "illegal base64 data: length " + std::to_string(text.size()) + " is not a multiple of 4";
    return out;
  }
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const size_t data_end = text.size() - padding;
  out.bytes.reserve(data_end / 4 * 3 + 2);

  std::uint32_t bits = 0;
  int bit_count = 0;
  for (size_t i = 0; i < data_end; ++i) {
    int sextet = SextetOf(text[i]);
    if (sextet < 0) {
      out.bytes.clear();
      out.error = At(text[i] == '=' ? "illegal base64 padding" : "illegal base64 character", i);
      return out;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out.bytes.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  // One padded quantum holds 2 or 3 symbols; its left-over bits must be zero.
  if (padding > 0 && (bits & ((1u << bit_count) - 1)) != 0) {
    out.bytes.clear();
    out.error = At("illegal base64 data: non-zero trailing bits", data_end - 1);
    return out;
  }
  return out;
}

}  // namespace mcp
