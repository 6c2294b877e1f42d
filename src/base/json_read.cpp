#include "base/json_read.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/utf8.hpp"

namespace base {
namespace {

using Json = nlohmann::json;

// Deep enough for any request or reply seen; deeper documents go to the
// general parser, which keeps its own stack on the heap.
constexpr int kDepthLimit = 128;

// Integers up to 18 digits fit both integer kinds, so no range rule applies.
constexpr std::ptrdiff_t kSafeDigits = 18;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

class Reader {
 public:
  explicit Reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool Document(Json& out) {
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    return at_ == end_;
  }

 private:
  const char* at_;
  const char* end_;

  bool More() const { return at_ != end_; }

  void SkipSpace() {
    while (More() && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool Value(Json& out, int depth) {
    if (!More()) return false;
    switch (*at_) {
      case '{':
        return Object(out, depth + 1);
      case '[':
        return Array(out, depth + 1);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        return Literal("true", out, true);
      case 'f':
        return Literal("false", out, false);
      case 'n':
        return Literal("null", out, nullptr);
      default:
        return (*at_ == '-' || IsDigit(*at_)) && Number(out);
    }
  }

  template <typename T>
  bool Literal(std::string_view word, Json& out, T value) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::string_view(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    out = value;
    return true;
  }

  bool Object(Json& out, int depth) {
    if (depth > kDepthLimit) return false;
    ++at_;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    SkipSpace();
    if (More() && *at_ == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      if (!More() || *at_ != '"') return false;
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (!More() || *at_ != ':') return false;
      ++at_;
      SkipSpace();
      Json value;
      if (!Value(value, depth)) return false;
      // A repeated name keeps its last value, as the general parser does.
      members.insert_or_assign(std::move(key), std::move(value));
      SkipSpace();
      if (!More()) return false;
      if (*at_ == '}') {
        ++at_;
        return true;
      }
      if (*at_ != ',') return false;
      ++at_;
      SkipSpace();
    }
  }

  bool Array(Json& out, int depth) {
    if (depth > kDepthLimit) return false;
    ++at_;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    SkipSpace();
    if (More() && *at_ == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      items.emplace_back();
      if (!Value(items.back(), depth)) return false;
      SkipSpace();
      if (!More()) return false;
      if (*at_ == ']') {
        ++at_;
        return true;
      }
      if (*at_ != ',') return false;
      ++at_;
      SkipSpace();
    }
  }

  // At the opening quote; runs of plain bytes are copied whole.
  bool String(std::string& out) {
    ++at_;
    const char* run = at_;
    for (;;) {
      if (!More()) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out.append(run, at_);
        ++at_;
        return true;
      }
      if (c == '\\') {
        out.append(run, at_);
        if (!Escape(out)) return false;
        run = at_;
      } else if (c < 0x20) {
        return false;
      } else if (c < 0x80) {
        ++at_;
      } else {
        const std::size_t length =
            Utf8SequenceAt(std::string_view(at_, static_cast<std::size_t>(end_ - at_)), 0);
        if (length == 0) return false;
        at_ += length;
      }
    }
  }

  // At the backslash.
  bool Escape(std::string& out) {
    ++at_;
    if (!More()) return false;
    const char c = *at_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const int unit = CodeUnit();
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit < 0xD800 || unit > 0xDBFF) {
      AppendUtf8(out, static_cast<std::uint32_t>(unit));
      return true;
    }
    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
    at_ += 2;
    const int low = CodeUnit();
    if (low < 0xDC00 || low > 0xDFFF) return false;
    AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                        (static_cast<std::uint32_t>(low) - 0xDC00));
    return true;
  }

  // Four hex digits, or -1.
  int CodeUnit() {
    if (end_ - at_ < 4) return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(*at_++);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    return unit;
  }

  bool Digits() {
    if (!More() || !IsDigit(*at_)) return false;
    while (More() && IsDigit(*at_)) ++at_;
    return true;
  }

  bool Number(Json& out) {
    const char* start = at_;
    const bool negative = *at_ == '-';
    if (negative) ++at_;
    const char* first_digit = at_;
    if (More() && *at_ == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    const char* integer_end = at_;
    bool whole = true;
    if (More() && *at_ == '.') {
      ++at_;
      if (!Digits()) return false;
      whole = false;
    }
    if (More() && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      if (More() && (*at_ == '+' || *at_ == '-')) ++at_;
      if (!Digits()) return false;
      whole = false;
    }
    if (whole) {
      if (integer_end - first_digit > kSafeDigits) return false;
      std::uint64_t value = 0;
      for (const char* d = first_digit; d != integer_end; ++d) {
        value = value * 10 + static_cast<std::uint64_t>(*d - '0');
      }
      // The general parser keeps a minus sign as a signed integer, even -0.
      if (negative) {
        out = -static_cast<std::int64_t>(value);
      } else {
        out = value;
      }
      return true;
    }
    // The same conversion the general parser makes of the same characters.
    const std::string token(start, at_);
    char* stop = nullptr;
    const double value = std::strtod(token.c_str(), &stop);
    if (stop != token.c_str() + token.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
  }
};

}  // namespace

std::optional<nlohmann::json> ReadJsonQuick(std::string_view text) {
  Json value;
  if (!Reader(text).Document(value)) return std::nullopt;
  return value;
}

}  // namespace base
