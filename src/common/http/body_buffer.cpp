#include "common/http/body_buffer.hpp"

#include <algorithm>
#include <utility>

namespace common::http {
namespace {

// Blocks grow with the body, so a small reply takes one small block and a
// large one few blocks; past the largest size they no longer grow, which
// bounds the unused room of the last block.
constexpr std::size_t kFirstBlock = std::size_t{16} << 10;
constexpr std::size_t kLargestBlock = std::size_t{4} << 20;

}  // namespace

void BodyBuffer::StartBlock(std::size_t at_least) {
  std::string block;
  block.reserve(std::max(at_least, std::clamp(size_, kFirstBlock, kLargestBlock)));
  blocks_.push_back(std::move(block));
}

void BodyBuffer::Expect(std::size_t length) {
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < length) {
    StartBlock(length);
  }
}

void BodyBuffer::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) StartBlock(0);
    std::string& block = blocks_.back();
    // Never past the block's capacity: a block that grew by itself would
    // move its bytes, the very copy this buffer avoids.
    const std::size_t take = std::min(bytes.size(), block.capacity() - block.size());
    block.append(bytes.data(), take);
    size_ += take;
    bytes.remove_prefix(take);
  }
}

std::string BodyBuffer::Take() {
  std::string whole;
  if (blocks_.size() == 1) {
    whole = std::move(blocks_.front());
  } else {
    whole.reserve(size_);
    for (std::string& block : blocks_) {
      whole += block;
      std::string().swap(block);  // each block goes as soon as it is copied
    }
  }
  Clear();
  return whole;
}

void BodyBuffer::Clear() {
  std::vector<std::string>().swap(blocks_);
  size_ = 0;
}

}  // namespace common::http
