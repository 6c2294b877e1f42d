#include "common/quote.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The forms a shown value takes, side by side: Quote escapes what would blur
// where a value ends, EscapedControls only what would start a line.
TEST(Quote, EachFormEscapesWhatItMust) {
  struct Case {
    std::string text;
    std::string quoted;
    std::string when_unclear;
    std::string controls_escaped;
  };
  const Case cases[] = {
      {"plain", "\"plain\"", "plain", "plain"},
      {"", "\"\"", "", ""},
      {"a b", "\"a b\"", "\"a b\"", "a b"},
      {"say \"hi\"", "\"say \\\"hi\\\"\"", "\"say \\\"hi\\\"\"", "say \"hi\""},
      {"C:\\dir", "\"C:\\\\dir\"", "\"C:\\\\dir\"", "C:\\dir"},
      {"a\nb\rc", "\"a\\nb\\rc\"", "\"a\\nb\\rc\"", "a\\nb\\rc"},
      {"tab\there", "\"tab\\there\"", "\"tab\\there\"", "tab\\x09here"},
      {"bell\x07\x7f", "\"bell\\x07\\x7f\"", "\"bell\\x07\\x7f\"", "bell\\x07\\x7f"},
      {"é", "\"é\"", "é", "é"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::Quote(c.text), c.quoted) << c.text;
    EXPECT_EQ(common::QuotedWhenUnclear(c.text), c.when_unclear) << c.text;
    EXPECT_EQ(common::EscapedControls(c.text), c.controls_escaped) << c.text;
  }
}

TEST(Masked, ReplacesEveryOccurrenceAndNeverTheMaskAgain) {
  EXPECT_EQ(common::Masked("s3cr3t and s3cr3ts3cr3t", "s3cr3t", "***"), "*** and ******");
  EXPECT_EQ(common::Masked("aaaa", "aa", "aa-aa"), "aa-aaaa-aa");
  EXPECT_EQ(common::Masked("nothing here", "s3cr3t", "***"), "nothing here");
  EXPECT_EQ(common::Masked("kept", "", "***"), "kept");
}

}  // namespace
