#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// False when brackets outside texts open more than `limit` deep anywhere in
// `text`. In a valid document that is exactly its nesting; an invalid one is
// the parser's to refuse, so nothing else is judged. The general parser
// builds every level it enters, so a text of brackets alone costs it far
// more memory than its bytes: this pass keeps such texts from it.
bool NestingWithin(std::string_view text, std::size_t limit);

}  // namespace base
