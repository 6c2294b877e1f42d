/*
 * Tracks bracket depth and whether the scan is inside a quoted text, and stops at the first
 * bracket past the limit.
 */
#include "base/json_nesting.hpp"

namespace base {

bool NestingWithin(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_text = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_text) {
      if (c == '\\') {
        // Passes over the escaped byte, so \" does not end the text.
        ++i;
      } else if (c == '"') {
        in_text = false;
      }
    } else if (c == '"') {
      in_text = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace base
