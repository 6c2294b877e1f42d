#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace common::http {

// A reply body as it arrives, held in blocks that never move once written.
// A single buffer that doubles holds its old and its new copy at once while
// it grows: close to twice the reply limit for a body that runs up to it.
// Here the memory held stays near the bytes held.
class BodyBuffer {
 public:
  [[nodiscard]] std::size_t size() const { return size_; }
  // Room for `length` bytes in one block, for a body whose length is known.
  void Expect(std::size_t length);
  void Append(std::string_view bytes);
  // The whole body in one string; the buffer is empty afterwards. A body in
  // one block is handed over without a copy.
  std::string Take();
  // Empties the buffer and gives its memory back.
  void Clear();

 private:
  void StartBlock(std::size_t at_least);

  std::vector<std::string> blocks_;
  std::size_t size_ = 0;
};

}  // namespace common::http
