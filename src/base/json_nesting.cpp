/*
 * Counts bracket depth with each escape skipped as two bytes, so an escaped quote ends no text.
 */
#include "base/json_nesting.hpp"

namespace base {

bool NestingWithin(std::string_view text, std::size_t limit) {
  return NestingWithin(text, limit, [](std::size_t at) { return at + 1; });
}

}  // namespace base
