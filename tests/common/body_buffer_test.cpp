/*
 * Checks that a buffer filled piece by piece returns the same bytes in order, and that it is empty
 * and reusable after Take or Clear.
 */
#include "common/http/body_buffer.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Bytes that differ from one position to the next, so that a piece dropped,
// doubled or put out of order shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The i / 251 term shifts the pattern: position 0 gives 0, but position 256 gives 1. The whole
  // repeats after 251 * 256 = 64256 bytes, which no power-of-two block size lines up with.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
  return bytes;
}

TEST(BodyBuffer, TakeGivesBackEveryByteInOrderAcrossBlocks) {
  struct Case {
    const char* name;
    std::size_t expected;  // announced length, 0 for none
    std::vector<std::size_t> pieces;
  };
  const std::size_t mib = std::size_t{1} << 20;
  // The 700 pieces make about 11 MiB. The last case announces 1000 bytes, passes that with its
  // second piece at 1001 and ends at 41001.
  const Case cases[] = {
      {"nothing", 0, {}},
      {"one small piece", 0, {200}},
      {"pieces of callback size across many blocks", 0, std::vector<std::size_t>(700, 16384)},
      {"odd pieces straddling block ends", 0, {1, 16383, 16385, 3 * mib + 7, 5 * mib + 1, 9}},
      {"announced length, one block", 9 * mib, {mib, 8 * mib}},
      {"more than announced", 1000, {999, 2, 40000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t total = 0;
    for (std::size_t piece : c.pieces) total += piece;
    const std::string whole = Pattern(total);
    common::http::BodyBuffer buffer;
    if (c.expected > 0) buffer.Expect(c.expected);
    std::size_t at = 0;
    for (std::size_t piece : c.pieces) {
      buffer.Append(std::string_view(whole).substr(at, piece));
      at += piece;
      ASSERT_EQ(buffer.size(), at);
    }
    const std::string taken = buffer.Take();
    EXPECT_EQ(taken.size(), whole.size());
    EXPECT_TRUE(taken == whole);  // not printed: megabytes of bytes
    EXPECT_EQ(buffer.size(), 0u);
    // A second Take must find nothing left over from the first.
    EXPECT_EQ(buffer.Take(), "");
  }
}

TEST(BodyBuffer, ClearEmptiesAndTheBufferCanBeUsedAgain) {
  common::http::BodyBuffer buffer;
  buffer.Append(Pattern(100000));
  buffer.Clear();
  EXPECT_EQ(buffer.size(), 0u);
  buffer.Append("abc");
  // Getting just "abc" shows that none of the 100000 cleared bytes remain.
  EXPECT_EQ(buffer.Take(), "abc");
}

}  // namespace
