#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace common {

// Shortest digits that read back as the same double, in plain positional
// notation (never an exponent): 1, 0.5, 0.0000001, 1000000000000000000000.
std::string FormatDoublePositional(double value);

// Compact JSON with object members in ascending byte order at every level and
// every number written as the double it holds: positional for magnitudes in
// [1e-6, 1e21), otherwise as 1e+21 / 1e-7. Invalid UTF-8 is replaced, never thrown.
std::string WriteJson(const nlohmann::json& value);

// Value-to-text for query strings.
std::string StrVal(const nlohmann::json& value);
std::string StrVal(std::string_view text);
inline std::string StrVal(const char* text) { return StrVal(std::string_view(text)); }
std::string StrVal(bool value);
std::string StrVal(double value);
std::string StrVal(float value);
template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
std::string StrVal(T value) {
  return std::to_string(value);
}

// RFC 3986 query component: unreserved bytes as they are, all others %XX (upper-case hex).
std::string QueryEscape(std::string_view text);

}  // namespace common
