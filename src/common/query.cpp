/*
 * Builds URL query strings from JSON values. AppendQuery walks an object and hands each member to
 * QueryWriter::Add, which turns the value into text with StrVal and percent-encodes key and text
 * straight into the caller's string. No leading '?' is written.
 */
#include "common/query.hpp"

#include <array>
#include <cstdint>

#include "base/ascii.hpp"
#include "common/json_writer.hpp"

namespace common {

using Json = nlohmann::json;

namespace {

// Computed at compile time and indexed by byte value; bytes outside this set are percent-encoded.
constexpr auto kUnreserved = [] {
  std::array<bool, 256> unreserved{};
  for (int c = 0; c < 256; ++c) {
    unreserved[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == '~';
  }
  return unreserved;
}();

}  // namespace

// Strings come out bare, without JSON quotes. A double at the top level is positional (1e21
// becomes 1 and 21 zeros), while one inside an array or object follows WriteJson and reads 1e+21.
std::string StrVal(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return {};
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return FormatDoublePositional(value.get<double>());
    case Json::value_t::binary: {
      const auto& bytes = value.get_binary();
      return std::string(bytes.begin(), bytes.end());
    }
    default:
      return WriteJson(value);
  }
}

std::string QueryEscape(std::string_view text) {
  std::string out;
  AppendQueryEscaped(out, text);
  return out;
}

// `text` must not view into `out`, which may move while it grows. Bytes are escaped one by one, so
// "é" in UTF-8 becomes %C3%A9, and a blank becomes %20, not '+'.
void AppendQueryEscaped(std::string& out, std::string_view text) {
  // A long text is counted first: the growing address would otherwise copy
  // it each time it moves.
  if (text.size() < kLongText) {
    out.reserve(out.size() + text.size());
  } else {
    std::size_t escaped = 0;
    for (unsigned char c : text) escaped += kUnreserved[c] ? 1 : 3;
    out.reserve(out.size() + escaped + kRoomAfterLongText);
  }
  for (unsigned char c : text) {
    if (kUnreserved[c]) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(base::kUpperHexDigits[c >> 4]);
      out.push_back(base::kUpperHexDigits[c & 0x0F]);
    }
  }
}

void QueryWriter::Add(const std::string& key, const Json& value) {
  // Only empty strings are left out; null still writes its key. {"a":"","b":null,"c":[1,2]} gives
  // b=&c=%5B1%2C2%5D. Returning before `first_` changes keeps a skipped member from causing a
  // stray '&'.
  if (value.is_string() && value.get_ref<const std::string&>().empty()) return;
  if (!first_) out_ += '&';
  first_ = false;
  AppendQueryEscaped(out_, key);
  out_ += '=';
  // A string is escaped in place, sparing the copy StrVal would make.
  if (value.is_string()) {
    AppendQueryEscaped(out_, value.get_ref<const std::string&>());
  } else {
    AppendQueryEscaped(out_, StrVal(value));
  }
}

void AppendQuery(std::string& out, const Json& object) {
  if (!object.is_object()) return;
  QueryWriter query(out);
  for (const auto& [key, value] : object.items()) query.Add(key, value);
}

}  // namespace common
