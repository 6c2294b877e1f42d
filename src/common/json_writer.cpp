#include "common/json_writer.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <vector>

#include "base/json_write.hpp"

namespace common {
namespace {

using Json = nlohmann::json;

// Longest scientific form: sign, 17 digits, point, "e-324".
constexpr std::size_t kScientificBufferSize = 32;

// Shortest round-trip digits laid out positionally. to_chars' own fixed form
// is no substitute: for large magnitudes it prints the exact binary value
// (1.5e25 as 15000000000000000285212672) instead of the shortest digits.
void AppendPositional(double value, std::string& out) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "+Inf" : "-Inf";
    return;
  }
  char buf[kScientificBufferSize];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc()) return;
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  std::size_t e = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return;
  }
  auto integer_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= integer_digits) {
    out += digits;
    out.append(integer_digits - digits.size(), '0');
  } else {
    out.append(digits, 0, integer_digits);
    out += '.';
    out.append(digits, integer_digits);
  }
}

// The form a JSON reader on the other side expects from a double: positional
// for everyday magnitudes, otherwise an exponent without leading zeros.
void AppendJsonDouble(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  double magnitude = std::fabs(value);
  if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
    AppendPositional(value, out);
    return;
  }
  char buf[kScientificBufferSize];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc()) return;
  std::string text(buf, end);
  // to_chars pads the exponent to two digits ("1e-07").
  std::size_t e = text.find('e');
  std::size_t digits = e + 2;  // past 'e' and the sign
  while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  out += text;
}

// Writes scalars straight into one output: doubles in the form above, texts
// by the one JSON string writer, the others as dump() would write them into a
// string of its own, which is then neither made nor copied.
class ScalarWriter {
 public:
  explicit ScalarWriter(std::string& out) : out_(out) {}

  void Append(const Json& value) {
    if (value.is_number_float()) {
      AppendJsonDouble(value.get<double>(), out_);
      return;
    }
    if (value.is_string()) {
      const std::string& text = value.get_ref<const std::string&>();
      if (text.size() >= kLongText)
        out_.reserve(out_.size() + text.size() + 2 + kRoomAfterLongText);
      base::AppendJsonString(out_, text);
      return;
    }
    if (!dump_) {
      dump_.emplace(nlohmann::detail::output_adapter<char, std::string>(out_), ' ',
                    Json::error_handler_t::replace);
    }
    dump_->dump(value, /*pretty_print=*/false, /*ensure_ascii=*/false, /*indent_step=*/0);
  }

 private:
  std::string& out_;
  std::optional<nlohmann::detail::serializer<Json>> dump_;
};

// The value, arrays and objects included, appended to what `scalars` writes into.
void AppendValue(const Json& value, std::string& out, ScalarWriter& scalars) {
  // An explicit stack instead of recursion: argument maps arrive from the
  // client and may nest deeper than the call stack would like.
  struct Frame {
    const Json* node;
    Json::const_iterator next;
    bool first;
  };
  std::vector<Frame> stack;
  auto begin = [&](const Json& v) {
    if (v.is_object() || v.is_array()) {
      out += v.is_object() ? '{' : '[';
      stack.push_back(Frame{&v, v.cbegin(), true});
    } else {
      scalars.Append(v);
    }
  };
  begin(value);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->cend()) {
      out += top.node->is_object() ? '}' : ']';
      stack.pop_back();
      continue;
    }
    if (!top.first) out += ',';
    top.first = false;
    if (top.node->is_object()) {
      base::AppendJsonString(out, top.next.key());
      out += ':';
    }
    const Json& child = *top.next;
    ++top.next;
    begin(child);  // may grow the stack; `top` is not used past this point
  }
}

}  // namespace

std::string FormatDoublePositional(double value) {
  std::string out;
  AppendPositional(value, out);
  return out;
}

std::string WriteJson(const Json& value) {
  std::string out;
  ScalarWriter scalars(out);
  AppendValue(value, out, scalars);
  return out;
}

std::string WriteJsonObject(std::span<const JsonMember> members) {
  std::string out = "{";
  ScalarWriter scalars(out);
  for (const JsonMember& member : members) {
    if (out.size() > 1) out += ',';
    base::AppendJsonString(out, member.key);
    out += ':';
    AppendValue(member.value, out, scalars);
  }
  out += '}';
  return out;
}

}  // namespace common
