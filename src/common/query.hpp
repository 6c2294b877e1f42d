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

}  // namespace common
