#include "base/json_read.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/same_json.hpp"

namespace {

using Json = nlohmann::json;

using testsupport::SameJson;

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
    EXPECT_TRUE(SameJson(*quick, general))
        << text << "\nquick:   " << quick->dump() << "\ngeneral: " << general.dump();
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
      "\xEF\xBB\xBF{}",                // and skips a byte order mark
      "1e400",                         // and refuses an overflow with its own text
      "1234567890123456789",           // 19 digits: the range rules are its own
      "-9223372036854775809",
      std::string(129, '[') + std::string(129, ']'),
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(base::ReadJsonQuick(text).has_value()) << text;
  }
}

}  // namespace
