#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// Double-quoted with backslash escapes: \" \\ \n \r \t, other control bytes
// as \xNN. Bytes from 0x80 up stay as they are, so UTF-8 text stays readable.
std::string Quote(std::string_view text);

// A value as it stands when it reads unmistakably, quoted as Quote does when
// a blank, a quote, a backslash or a control byte could blur where it ends.
std::string QuotedWhenUnclear(std::string_view value);

// `text` with its control bytes escaped (\n, \r, others as \xNN) and nothing
// else changed, so that no value can start a line of its own.
std::string EscapedControls(std::string_view text);

// `text` with every occurrence of `secret` (not empty) replaced by `mask`; a mask that
// contains the secret is not searched again.
std::string Masked(std::string text, std::string_view secret, std::string_view mask);

// `text` when it has at most `keep` bytes; otherwise its first `keep` bytes
// (fewer, so as not to end inside a UTF-8 sequence) and a marker saying how
// many bytes were left out, e.g. "…[1048576 bytes left out]".
std::string Shortened(std::string_view text, std::size_t keep);

}  // namespace common
