#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace common {

// A JSON value as query-string text: null as "", texts unchanged, numbers as
// their shortest digits without an exponent, arrays and objects as compact JSON.
std::string StrVal(const nlohmann::json& value);

// RFC 3986 query component: unreserved bytes as they are, all others %XX (upper-case hex).
std::string QueryEscape(std::string_view text);
// The same, appended to `out`. A long text gets room for all of its escaped
// bytes and a little more first, so that neither it nor what follows it makes
// `out` move while it holds the text.
void AppendQueryEscaped(std::string& out, std::string_view text);

// Writes a query's members into the text after an address: "key=value"
// joined by '&', key and value escaped, a value as StrVal gives it, a member
// whose value is an empty text left out.
class QueryWriter {
 public:
  explicit QueryWriter(std::string& out) : out_(out) {}
  void Add(const std::string& key, const nlohmann::json& value);

 private:
  std::string& out_;
  bool first_ = true;
};

// A GET's query after what `out` holds: the members of `object` in key order,
// written as QueryWriter writes them; nothing unless it is an object.
void AppendQuery(std::string& out, const nlohmann::json& object);

}  // namespace common
