/*
 * Names an error kind by using its numeric value as an index into a fixed table.
 */
#include "common/http/error.hpp"

#include <array>
#include <cstddef>

namespace common::http {

std::string_view to_string(Error error) {
  // In the order the kinds are declared.
  static constexpr std::array<std::string_view, 9> kNames = {
      "success",         "invalid request", "connection", "timeout", "tls",
      "reply too large", "bad reply",       "redirect",   "internal"};
  // Stops the build when a kind is inserted before kInternal without a name here.
  static_assert(kNames.size() == static_cast<std::size_t>(Error::kInternal) + 1);
  const auto at = static_cast<std::size_t>(error);
  return at < kNames.size() ? kNames[at] : "unknown";
}

}  // namespace common::http
