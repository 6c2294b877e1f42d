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

}  // namespace common
