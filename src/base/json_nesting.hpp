#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// Containers nested deeper than this make a request line or a reply
// unreadable: far deeper than any message of either side, and it keeps every
// later walk over a document (dump, argument conversion) shallow.
inline constexpr std::size_t kMaxJsonNesting = 512;

// False when brackets outside texts open more than `limit` deep anywhere in
// `text`. In a valid document that is exactly its nesting; an invalid one is
// the parser's to refuse, so nothing else is judged. The general parser
// builds every level it enters, so a text of brackets alone costs it far
// more memory than its bytes: this pass keeps such texts from it.
//
// Each backslash inside a text is handed to `escape(at)`, `at` on the
// backslash, which returns the last byte of the escape, where the pass goes
// on: a caller that repairs escapes does it in the same pass.
template <class OnEscape>
bool NestingWithin(std::string_view text, std::size_t limit, OnEscape&& escape) {
  std::size_t depth = 0;
  bool in_text = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_text) {
      if (c == '\\') {
        i = escape(i);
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

// The same where escapes need nothing: each is passed over whole.
bool NestingWithin(std::string_view text, std::size_t limit);

}  // namespace base
