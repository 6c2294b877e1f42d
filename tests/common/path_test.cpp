/*
 * Pins down how paths are cleaned and joined as pure text, comparing result strings without files
 * or directories being set up.
 */
#include "common/path.hpp"

#include <gtest/gtest.h>

namespace {

// A ".." takes away the element before it. Where none is left, a relative path keeps it and a
// rooted one drops it: "abc/def/../../.." gives "..", but "/abc/def/../../.." gives "/".
TEST(CleanPath, LexicalRules) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"abc/", "abc"},
      {"/abc/", "/abc"},
      {"abc//def//ghi", "abc/def/ghi"},
      {"///abc", "/abc"},
      {"abc/./def/.", "abc/def"},
      {"./", "."},
      {"abc/def/ghi/../jkl", "abc/def/jkl"},
      {"abc/def/..", "abc"},
      {"abc/def/../..", "."},
      {"abc/def/../../..", ".."},
      {"/abc/def/../../..", "/"},
      {"/..", "/"},
      {"../../abc", "../../abc"},
      {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"},
      {"a/../../b", "../b"},
      {"/open/v1//access_token/", "/open/v1/access_token"},
  };
  for (const auto& c : cases) EXPECT_EQ(common::CleanPath(c.in), c.want) << c.in;
}

// An empty element adds no slash, so "" and "f" would give "f", not "/f". Two empty ones give "",
// whereas CleanPath turns "" into ".".
TEST(JoinPath, JoinsNonEmptyElementsAndCleans) {
  struct Case {
    const char* a;
    const char* b;
    const char* want;
  };
  const Case cases[] = {
      {"", "", ""},
      {"", "access_token.json", "access_token.json"},
      {"dir", "", "dir"},
      {"/tmp/cache/", "access_token.json", "/tmp/cache/access_token.json"},
      {"a//b/../", "f", "a/f"},
      {"/", "f", "/f"},
      {"./cache", "access_token.json", "cache/access_token.json"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::JoinPath(c.a, c.b), c.want) << '"' << c.a << "\" + \"" << c.b << '"';
  }
}

}  // namespace
