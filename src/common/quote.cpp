#include "common/quote.hpp"

#include "base/ascii.hpp"

namespace common {
namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

void AppendHexEscape(std::string& out, unsigned char c) {
  out += "\\x";
  out += base::kLowerHexDigits[c >> 4];
  out += base::kLowerHexDigits[c & 0x0F];
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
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
        if (IsControl(c)) {
          AppendHexEscape(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string QuotedWhenUnclear(std::string_view value) {
  for (unsigned char c : value) {
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\') return Quote(value);
  }
  return std::string(value);
}

std::string EscapedControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (!IsControl(c)) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      AppendHexEscape(out, c);
    }
  }
  return out;
}

std::string Masked(std::string text, std::string_view secret, std::string_view mask) {
  if (secret.empty()) return text;
  for (auto at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + mask.size())) {
    text.replace(at, secret.size(), mask);
  }
  return text;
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
