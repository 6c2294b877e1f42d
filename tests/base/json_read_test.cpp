#include "base/json_read.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Json = nlohmann::json;

// Equal as documents and as kinds: 1, 1u and 1.0 compare equal as values,
// but a reader that turned one into another would change what is written back.
bool Same(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
      if (x.key() != y.key() || !Same(x.value(), y.value())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!Same(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

TEST(ReadJsonQuick, ReadsWhatTheGeneralParserReads) {
  const std::string cases[] = {
      R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_user_info","arguments":{}}})",
      R"({"code":0,"msg":"ok","data":{"custom_person_nums":3,"audio_man_nums":0,"expire":1.5e3}})",
      " \t\r\n[1, -1, 0, -0, 123456789012345678, -123456789012345678, 0.5, -2E-3, 1e+2] ",
      R"({"b":1,"a":2,"a":3})",
      R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d\ud83d\ude00", "\u0000", "é中😀"])",
      R"([true,false,null,[],{},[[]],{"":{}}])",
      R"("plain")",
      "42",
      "1e-400",
  };
  for (const std::string& text : cases) {
    const std::optional<Json> quick = base::ReadJsonQuick(text);
    const Json general = Json::parse(text, nullptr, false);
    ASSERT_TRUE(quick.has_value()) << text;
    ASSERT_FALSE(general.is_discarded()) << text;
    EXPECT_TRUE(Same(*quick, general)) << text << "\nquick:   " << quick->dump()
                                       << "\ngeneral: " << general.dump();
  }
}

// Everything here is either a fault, whose message only the general parser
// gives, or a rule of that parser the quick one leaves to it.
TEST(ReadJsonQuick, LeavesFaultsAndEdgeRulesToTheGeneralParser) {
  const std::string cases[] = {
      "",
      "   ",
      "{",
      R"({"a":1,})",
      "[1,]",
      "01",
      "-",
      "1.",
      "1e",
      "+1",
      "tru",
      "nul",
      R"("unterminated)",
      "\"tab\there\"",
      R"("\x")",
      R"("\ud800")",
      R"("\udc00")",
      R"("\ud800\u0041")",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "{}\nx",
      std::string("{}\0garbage", 10),  // the general parser stops at NUL
      "\xEF\xBB\xBF{}",                 // and skips a byte order mark
      "1e400",                          // and refuses an overflow with its own text
      "1234567890123456789",            // 19 digits: the range rules are its own
      "-9223372036854775809",
      std::string(129, '[') + std::string(129, ']'),
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(base::ReadJsonQuick(text).has_value()) << text;
  }
}

}  // namespace
