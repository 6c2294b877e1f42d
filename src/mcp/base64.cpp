/*
 * Decodes padded base64 strictly, failing with the offset of the first bad symbol. The length is
 * checked first, padding is set aside, and the remaining symbols pass through a bit buffer that
 * gives up a byte whenever it holds eight bits.
 */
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

base::Result<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return base::Fail("illegal base64 data: length " + std::to_string(text.size()) +
                      " is not a multiple of 4");
  }
  std::string bytes;
  size_t padding = 0;
  // The length is a multiple of 4 here, so a non-empty text has a byte before its last.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const size_t data_end = text.size() - padding;
  bytes.reserve(data_end / 4 * 3 + 2);

  std::uint32_t bits = 0;
  int bit_count = 0;
  for (size_t i = 0; i < data_end; ++i) {
    int sextet = SextetOf(text[i]);
    if (sextet < 0) {
      // An '=' met here stands before the final padding, as in "=AAA" or "====".
      return base::Fail(
          At(text[i] == '=' ? "illegal base64 padding" : "illegal base64 character", i));
    }
    // Used-up high bits may shift out: at most 12 low bits are still needed.
    bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  // One padded quantum holds 2 or 3 symbols; its left-over bits must be zero.
  if (padding > 0 && (bits & ((1u << bit_count) - 1)) != 0) {
    // "TQ==" leaves four zero bits and gives "M"; "TR==" leaves 0001 and fails at byte 1.
    return base::Fail(At("illegal base64 data: non-zero trailing bits", data_end - 1));
  }
  return bytes;
}

}  // namespace mcp
