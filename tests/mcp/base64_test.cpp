/*
 * Checks mcp::DecodeBase64 against two tables of Base64Case rows, one of inputs that decode and
 * one of inputs that are refused, where the error text with its zero-based position is compared
 * too.
 */
#include "mcp/base64.hpp"

#include <gtest/gtest.h>

namespace {

struct Base64Case {
  std::string text;
  std::string bytes;  // expected when error is empty
  std::string error;
};

TEST(DecodeBase64, StandardAlphabetWithPadding) {
  // The zero byte is built by count, because a plain "\0" literal would turn into an empty string.
  for (const Base64Case& c : std::vector<Base64Case>{
           {"", "", ""},
           {"Zg==", "f", ""},
           {"Zm8=", "fo", ""},
           {"Zm9v", "foo", ""},
           {"Z2V0X3VzZXJfaW5mbw==", "get_user_info", ""},
           {"+/8=", "\xfb\xff", ""},
           {"AA==", std::string(1, '\0'), ""},
       }) {
    const base::Result<std::string> out = mcp::DecodeBase64(c.text);
    ASSERT_TRUE(out) << c.text << ": " << out.error();
    EXPECT_EQ(out.value(), c.bytes) << c.text;
  }
}

TEST(DecodeBase64, RejectsEverythingButTheOneCanonicalForm) {
  // The last letter may not carry spare bits: g is 100000 and leaves 0000 after its two used bits,
  // while h is 100001 and leaves 0001, so Zh== is refused although its used bits also spell f.
  for (const Base64Case& c : std::vector<Base64Case>{
           {"Zg", "", "illegal base64 data: length 2 is not a multiple of 4"},
           {"Zm9vY", "", "illegal base64 data: length 5 is not a multiple of 4"},
           {"Zm*v", "", "illegal base64 character at input byte 2"},
           {"Zm9-", "", "illegal base64 character at input byte 3"},  // URL alphabet
           {"Zm9 ", "", "illegal base64 character at input byte 3"},
           {"Z===", "", "illegal base64 padding at input byte 1"},
           {"====", "", "illegal base64 padding at input byte 0"},
           {"Zg==Zg==", "", "illegal base64 padding at input byte 2"},
           {"Zh==", "", "illegal base64 data: non-zero trailing bits at input byte 1"},
           {"Zm9=", "", "illegal base64 data: non-zero trailing bits at input byte 2"},
       }) {
    const base::Result<std::string> out = mcp::DecodeBase64(c.text);
    ASSERT_FALSE(out) << c.text;
    EXPECT_EQ(out.error(), c.error) << c.text;
  }
}

}  // namespace
