/*
 * Makes text fit to show in messages: one function escapes it byte by byte, the other bounds its
 * length. Neither calls the other, and both return a new string.
 */
#include "common/quote.hpp"

namespace common {

std::string Quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // Read as unsigned: where char is signed, bytes from 0x80 up would compare below 0x20 and be
  // escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 0x0F];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string Shortened(std::string_view text, std::size_t keep) {
  if (text.size() <= keep) return std::string(text);
  std::size_t cut = keep;
  // Back to the start of a sequence: continuation bytes are 10xxxxxx.
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
       ++back) {
    // With keep 4, "abc" and a three-byte character: byte 4 is a continuation, so cut becomes 3
    // and the marker counts 3 bytes.
    --cut;
  }
  std::string out(text.substr(0, cut));
  out += "\xE2\x80\xA6[" + std::to_string(text.size() - cut) + " bytes left out]";
  return out;
}

}  // namespace common
