#pragma once

#include <string>
#include <string_view>

namespace common {

// Double-quoted with backslash escapes: \" \\ \n \r \t, other control bytes
// as \xNN. Bytes from 0x80 up stay as they are, so UTF-8 text stays readable.
std::string Quote(std::string_view text);

}  // namespace common
