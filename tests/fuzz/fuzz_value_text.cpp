// The text forms of JSON values that go out to the open API: a value as
// query-string text, the query escaping, the positional double and the JSON
// writer. Each must read back as what it was written from. Also the quoting of
// answer texts, which must write exactly what the general JSON writer writes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_writer.hpp"
#include "common/query.hpp"
#include "mcp/json_text.hpp"

namespace {

using Json = nlohmann::json;

// The view need not end in a zero byte, so its length goes in as the precision; printing still
// stops at the first zero byte inside it.
void Require(bool holds, const char* what, std::string_view text) {
  if (holds) return;
  std::fprintf(stderr, "round trip broken (%s): %.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

// Any character outside 0-9 and A-F gives -1, which CheckQueryEscape treats as a bad escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case hex is never written
}

// Tested in both directions by CheckQueryEscape: a bare byte must be in this set and an escaped
// one must not, so each byte has just one accepted form. A space passes only as %20, not as '+'.
bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

void CheckQueryEscape(std::string_view bytes) {
  const std::string escaped = common::QueryEscape(bytes);
  std::string back;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '%') {
      Require(IsUnreserved(escaped[i]), "reserved byte left bare", escaped);
      back += escaped[i];
      continue;
    }
    // A '%' with fewer than two characters after it yields -1 here instead of reading past the
    // end.
    const int high = i + 1 < escaped.size() ? HexValue(escaped[i + 1]) : -1;
    const int low = i + 2 < escaped.size() ? HexValue(escaped[i + 2]) : -1;
    Require(high >= 0 && low >= 0, "bad escape", escaped);
    // For "%2F" high is 2 and low is 15, giving 47, the byte '/'.
    const char byte = static_cast<char>(high * 16 + low);
    Require(!IsUnreserved(byte), "unreserved byte escaped", escaped);
    back += byte;
    // Skips the two digits; the loop's own step then passes the '%'.
    i += 2;
  }
  Require(back == bytes, "unescaped differs", escaped);
}

// Digits only, at most one point, an optional leading minus.
bool IsPositional(std::string_view text) {
  // A lone "-" is empty after this and fails below, which also keeps front() and back() valid at
  // the end.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  int points = 0;
  for (char c : text) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // Refuses ".5" and "5."; "1e5" has already failed at its letter.
  return points <= 1 && text.front() != '.' && text.back() != '.';
}

// NaN and the infinities have no positional form and are skipped. The comparison is by value, so 0
// and -0 count as equal.
void CheckPositional(double value) {
  if (!std::isfinite(value)) return;
  const std::string text = common::FormatDoublePositional(value);
  Require(IsPositional(text), "not positional", text);
  Require(std::strtod(text.c_str(), nullptr) == value, "reads back as another double", text);
}

// Equal when every number holds the same double: the writer may change an
// integer's form but never its value.
bool SameAsDoubles(const Json& a, const Json& b) {
  // An explicit stack instead of recursion, so deeply nested input cannot exhaust the call stack
  // here.
  std::vector<std::pair<const Json*, const Json*>> pending = {{&a, &b}};
  while (!pending.empty()) {
    // Copied, not bound by reference, because pop_back destroys the element.
    auto [x, y] = pending.back();
    pending.pop_back();
    // Comes before the type test: 1.0 written as "1" reads back as an integer, a different type
    // with the same double.
    if (x->is_number() && y->is_number()) {
      if (x->get<double>() != y->get<double>()) return false;
      continue;
    }
    // Equal sizes let the loops below walk both containers in step without a bounds check on y.
    if (x->type() != y->type() || x->size() != y->size()) return false;
    if (x->is_object()) {
      // Json keeps its object keys sorted, so equal objects give their members in the same order.
      for (auto it = x->begin(), jt = y->begin(); it != x->end(); ++it, ++jt) {
        if (it.key() != jt.key()) return false;
        pending.emplace_back(&*it, &*jt);
      }
    } else if (x->is_array()) {
      for (size_t i = 0; i < x->size(); ++i) pending.emplace_back(&(*x)[i], &(*y)[i]);
    } else if (*x != *y) {
      return false;
    }
  }
  return true;
}

void CheckWriters(const Json& value) {
  const std::string written = common::WriteJson(value);
  const Json back = Json::parse(written, nullptr, false);
  Require(!back.is_discarded(), "writer output is not JSON", written);
  Require(SameAsDoubles(value, back), "writer output reads back differently", written);

  // Null and booleans match no branch below, so their text goes unchecked.
  const std::string text = common::StrVal(value);
  if (value.is_string()) {
    Require(text == value.get_ref<const std::string&>(), "text changed", text);
  } else if (value.is_number()) {
    Require(IsPositional(text), "number not positional", text);
    Require(std::strtod(text.c_str(), nullptr) == value.get<double>(), "number changed", text);
  } else if (value.is_structured()) {
    const Json structured = Json::parse(text, nullptr, false);
    // Text that does not parse leaves a discarded value, whose type differs from any object or
    // array, so this fails too.
    Require(SameAsDoubles(value, structured), "structure changed", text);
  }
}

void CheckQuotedText(std::string_view bytes) {
  std::string quoted;
  mcp::jsonrpc::AppendJsonString(quoted, bytes);
  Require(quoted == mcp::jsonrpc::Dump(mcp::OrderedJson(std::string(bytes))),
          "quoted text differs from the writer's", quoted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckQueryEscape(bytes);
  CheckQuotedText(bytes);
  if (size >= sizeof(double)) {
    double value;
    // Copied because data may not be aligned for a double.
    std::memcpy(&value, data, sizeof value);
    CheckPositional(value);
  }
  const Json value = Json::parse(bytes, nullptr, false);
  if (!value.is_discarded()) CheckWriters(value);
  return 0;
}
