#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// Double-quoted with backslash escapes: \" \\ \n \r \t, other control bytes
// as \xNN. Bytes from 0x80 up stay as they are, so UTF-8 text stays readable.
std::string Quote(std::string_view text);

// `text` when it has at most `keep` bytes; otherwise its first `keep` bytes
// (fewer, so as not to end inside a UTF-8 sequence) and a marker saying how
// many bytes were left out, e.g. "…[1048576 bytes left out]".
std::string Shortened(std::string_view text, std::size_t keep);

}  // namespace common
