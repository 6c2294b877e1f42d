#pragma once

#include <string>
#include <string_view>

namespace common {

// Lexical slash-path cleaning: repeated slashes collapse, "." and ".." segments
// resolve, no trailing slash; "" becomes ".".
std::string CleanPath(std::string_view path);

// Joins non-empty elements with "/" and cleans the result; all empty gives "".
std::string JoinPath(std::string_view a, std::string_view b);

}  // namespace common
