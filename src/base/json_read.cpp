/*
 * Reads JSON in a single forward pass and either builds a document or only checks the text.
 * JsonScan holds the cursor and the grammar: its steps move the cursor on and do not put it back
 * after a failure. Reader calls those steps recursively and turns what they read into nlohmann
 * values, while Skip walks the same steps and keeps nothing. Open and Next share the depth count,
 * which bounds the recursion of both. The text is borrowed, so its bytes must outlive the scan.
 */
#include "base/json_read.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace base {
namespace {

using Json = nlohmann::json;

// Deep enough for any request or reply seen; deeper documents go to the
// general parser, which keeps its own stack on the heap.
constexpr int kDepthLimit = 128;

// Integers up to 18 digits fit both integer kinds, so no range rule applies.
constexpr std::ptrdiff_t kSafeDigits = 18;

// Bytes that stand for themselves inside a string: printable ASCII but the
// quote and the backslash.
constexpr auto kPlainInText = [] {
  // Control bytes and everything from 0x80 up stay false too, so the fast loop in Text stops there
  // and the byte gets its own check.
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Expects a code point up to 0x10FFFF that is no surrogate, which Escape makes sure of. For
// example 0xE9 takes two bytes, C3 A9, and 0x20AC takes three, E2 82 AC.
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

// Builds the document on top of the scan.
class Reader {
 public:
  explicit Reader(std::string_view text) : start_(text.data()), scan_(text) {}

  bool Document(Json& out) { return Value(out) && scan_.Finished(); }
  // The length counts leading white space but nothing after the value: for "  7 x" it is 3. On
  // failure it is left untouched.
  bool Prefix(Json& out, std::size_t& length) {
    if (!Value(out)) return false;
    length = static_cast<std::size_t>(scan_.position() - start_);
    return true;
  }

 private:
  // Kept because the scan only knows its current position; Prefix subtracts this to get the
  // length.
  const char* start_;
  JsonScan scan_;

  // Picks the reader by the first byte and recurses through Object and Array. After a false, `out`
  // may be partly filled, and the public functions discard it.
  bool Value(Json& out) {
    switch (scan_.Peek()) {
      case '{':
        return Object(out);
      case '[':
        return Array(out);
      case '"': {
        std::string text;
        if (!scan_.Text(&text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        // The comma makes the expression true whatever was assigned, which matters for false and
        // null below.
        return scan_.Word("true") && (out = true, true);
      case 'f':
        return scan_.Word("false") && (out = false, true);
      case 'n':
        return scan_.Word("null") && (out = nullptr, true);
      // Stray bytes and the '\0' Peek gives at the end land here as well; the scan's Number
      // refuses them.
      default:
        return Number(out);
    }
  }

  bool Number(Json& out) {
    JsonNumber number;
    if (!scan_.Number(number)) return false;
    // The kind follows the spelling, not the value: 7 becomes unsigned, -7 signed and 7.0 a
    // double.
    if (!number.whole) {
      out = number.value;
    } else if (number.negative) {
      // The general parser keeps a minus sign as a signed integer, even -0.
      out = -static_cast<std::int64_t>(number.magnitude);
    } else {
      out = number.magnitude;
    }
    return true;
  }

  bool Object(Json& out) {
    bool empty = false;
    if (!scan_.Open('{', empty)) return false;
    out = Json::object();
    if (empty) return true;
    auto& members = out.get_ref<Json::object_t&>();
    // After a ',' the loop goes round and Key must find a name, so a trailing comma as in {"a":1,}
    // fails.
    for (bool more = true; more;) {
      std::string key;
      Json value;
      if (!scan_.Key(&key) || !Value(value)) return false;
      // A repeated name keeps its last value, as the general parser does.
      members.insert_or_assign(std::move(key), std::move(value));
      if (!scan_.Next('}', more)) return false;
    }
    return true;
  }

  bool Array(Json& out) {
    bool empty = false;
    if (!scan_.Open('[', empty)) return false;
    out = Json::array();
    if (empty) return true;
    auto& items = out.get_ref<Json::array_t&>();
    for (bool more = true; more;) {
      // The item is built in place. The reference to it holds during the recursion because this
      // array does not grow until the item is complete.
      items.emplace_back();
      if (!Value(items.back()) || !scan_.Next(']', more)) return false;
    }
    return true;
  }
};

}  // namespace

std::optional<nlohmann::json> ReadJsonQuick(std::string_view text) {
  Json value;
  if (!Reader(text).Document(value)) return std::nullopt;
  return value;
}

std::optional<nlohmann::json> ReadJsonQuickPrefix(std::string_view text, std::size_t& length) {
  Json value;
  if (!Reader(text).Prefix(value, length)) return std::nullopt;
  return value;
}

void JsonScan::SkipSpace() {
  while (More() && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
}

char JsonScan::Peek() {
  SkipSpace();
  return More() ? *at_ : '\0';
}

bool JsonScan::Word(std::string_view word) {
  // The length test comes first so that the view cannot run past the end. What follows the word is
  // not checked: "truex" passes here and leaves the x for the next step to meet.
  if (static_cast<std::size_t>(end_ - at_) < word.size() ||
      std::string_view(at_, word.size()) != word) {
    return false;
  }
  at_ += word.size();
  return true;
}

bool JsonScan::Open(char bracket, bool& empty) {
  // The depth rises only once the bracket matches. The 128th open container is accepted and the
  // 129th refused.
  if (Peek() != bracket || ++depth_ > kDepthLimit) return false;
  ++at_;
  const char closer = bracket == '{' ? '}' : ']';
  // An empty container is closed here, depth included, so callers must not call Next for it.
  empty = Peek() == closer;
  if (empty) {
    ++at_;
    --depth_;
  }
  return true;
}

bool JsonScan::Key(std::string* name) {
  // Text does not skip white space itself, so the first Peek also brings the cursor to the quote.
  if (Peek() != '"' || !Text(name) || Peek() != ':') return false;
  ++at_;
  return true;
}

bool JsonScan::Next(char closer, bool& more) {
  const char c = Peek();
  if (c == ',') {
    ++at_;
    more = true;
    return true;
  }
  if (c != closer) return false;
  ++at_;
  // Undoes the increment Open made for this container.
  --depth_;
  more = false;
  return true;
}

bool JsonScan::Skip() {
  switch (Peek()) {
    case '{': {
      bool empty = false;
      if (!Open('{', empty)) return false;
      for (bool more = !empty; more;) {
        // A null name still has its escapes and UTF-8 checked; only the decoded copy is left out.
        if (!Key(nullptr) || !Skip() || !Next('}', more)) return false;
      }
      return true;
    }
    case '[': {
      bool empty = false;
      if (!Open('[', empty)) return false;
      for (bool more = !empty; more;) {
        if (!Skip() || !Next(']', more)) return false;
      }
      return true;
    }
    case '"':
      return Text(nullptr);
    case 't':
      return Word("true");
    case 'f':
      return Word("false");
    case 'n':
      return Word("null");
    default: {
      JsonNumber number;
      return Number(number);
    }
  }
}

bool JsonScan::Finished() {
  SkipSpace();
  return !More();
}

// At the opening quote; runs of plain bytes are copied whole.
bool JsonScan::Text(std::string* out) {
  if (!More() || *at_ != '"') return false;
  ++at_;
  // Start of the bytes accepted but not yet copied to `out`.
  const char* run = at_;
  for (;;) {
    while (More() && kPlainInText[static_cast<unsigned char>(*at_)]) ++at_;
    if (!More()) return false;
    const auto c = static_cast<unsigned char>(*at_);
    if (c == '"') {
      if (out != nullptr) out->append(run, at_);
      ++at_;
      return true;
    }
    if (c == '\\') {
      // The pending run must be copied before Escape appends its own character, or the two would
      // change places. The new run starts after the escape.
      if (out != nullptr) out->append(run, at_);
      if (!Escape(out)) return false;
      run = at_;
    } else if (c < 0x20) {
      return false;
    } else if (c < 0x80) {
      ++at_;
    } else {
      // A multi-byte sequence is checked as a whole and stays part of the run, to be copied with
      // its neighbours.
      const std::size_t length =
          Utf8SequenceAt(std::string_view(at_, static_cast<std::size_t>(end_ - at_)), 0);
      if (length == 0) return false;
      at_ += length;
    }
  }
}

// At the backslash.
bool JsonScan::Escape(std::string* out) {
  ++at_;
  if (!More()) return false;
  const char c = *at_++;
  char plain = 0;
  switch (c) {
    case '"':
    case '\\':
    case '/':
      plain = c;
      break;
    case 'b':
      plain = '\b';
      break;
    case 'f':
      plain = '\f';
      break;
    case 'n':
      plain = '\n';
      break;
    case 'r':
      plain = '\r';
      break;
    case 't':
      plain = '\t';
      break;
    case 'u':
      break;
    default:
      return false;
  }
  if (c != 'u') {
    if (out != nullptr) *out += plain;
    return true;
  }
  const int unit = CodeUnit();
  // Refuses bad hex digits, reported as -1, and a low surrogate with no high one before it.
  if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
  std::uint32_t code_point = static_cast<std::uint32_t>(unit);
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
    at_ += 2;
    const int low = CodeUnit();
    // A failed CodeUnit gives -1, which the lower bound catches too.
    if (low < 0xDC00 || low > 0xDFFF) return false;
    code_point =
        0x10000 + ((code_point - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
  }
  if (out != nullptr) AppendUtf8(*out, code_point);
  return true;
}

// Four hex digits, or -1.
int JsonScan::CodeUnit() {
  if (end_ - at_ < 4) return -1;
  int unit = 0;
  for (int i = 0; i < 4; ++i) {
    // The cursor moves with each digit: "00e9" goes 0, 0, 14, 233.
    const int digit = HexDigitValue(*at_++);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool JsonScan::Digits() {
  if (!More() || !IsDigit(*at_)) return false;
  while (More() && IsDigit(*at_)) ++at_;
  return true;
}

bool JsonScan::Number(JsonNumber& out) {
  if (!More() || (*at_ != '-' && !IsDigit(*at_))) return false;
  const char* start = at_;
  out.negative = *at_ == '-';
  if (out.negative) ++at_;
  const char* first_digit = at_;
  // A leading zero stands alone: "01" is read as 0 and the 1 stays unread.
  if (More() && *at_ == '0') {
    ++at_;
  } else if (!Digits()) {
    return false;
  }
  const char* integer_end = at_;
  out.whole = true;
  if (More() && *at_ == '.') {
    ++at_;
    if (!Digits()) return false;
    out.whole = false;
  }
  if (More() && (*at_ == 'e' || *at_ == 'E')) {
    ++at_;
    if (More() && (*at_ == '+' || *at_ == '-')) ++at_;
    if (!Digits()) return false;
    out.whole = false;
  }
  if (out.whole) {
    // The sign is not counted. Eighteen nines stay below 2^63, so neither the sum below nor the
    // negation in Reader::Number can overflow.
    if (integer_end - first_digit > kSafeDigits) return false;
    out.magnitude = 0;
    for (const char* d = first_digit; d != integer_end; ++d) {
      out.magnitude = out.magnitude * 10 + static_cast<std::uint64_t>(*d - '0');
    }
    return true;
  }
  // The same conversion the general parser makes of the same characters.
  const std::string token(start, at_);
  // strtod needs a terminated string, which the borrowed text need not be, hence the copy.
  char* stop = nullptr;
  out.value = std::strtod(token.c_str(), &stop);
  // Fails when strtod stopped early, as it can in a locale whose decimal point is not '.', and
  // when the value overflows to infinity, as 1e999 does.
  return stop == token.c_str() + token.size() && std::isfinite(out.value);
}

}  // namespace base
