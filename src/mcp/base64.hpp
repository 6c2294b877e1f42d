#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mcp {

struct Base64Decoded {
  std::string bytes;
  std::optional<std::string> error;  // what is wrong and at which input byte
};

// Standard alphabet with padding, strictly: the length is a multiple of four,
// '=' only as padding at the end, and the bits that padding leaves over are zero,
// so every byte sequence has exactly one accepted text.
Base64Decoded DecodeBase64(std::string_view text);

}  // namespace mcp
