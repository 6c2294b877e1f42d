#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace mcp {

// Standard alphabet with padding, strictly: the length is a multiple of four,
// '=' only as padding at the end, and the bits that padding leaves over are zero,
// so every byte sequence has exactly one accepted text. The error says what
// is wrong and at which input byte.
base::Result<std::string> DecodeBase64(std::string_view text);

}  // namespace mcp
