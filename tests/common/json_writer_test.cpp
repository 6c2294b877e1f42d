/*
 * Compares the JSON writer's output with literal texts and, for long or nested values, with
 * nlohmann's own dump or WriteJson itself.
 */
#include "common/json_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using common::FormatDoublePositional;
using common::WriteJson;
using Json = nlohmann::json;

// The smallest double needs 323 zeros after the point before its 5. The largest has 309 digits: 17
// that identify it, then 292 zeros.
TEST(FormatDoublePositional, ExtremesStayPositional) {
  EXPECT_EQ(FormatDoublePositional(5e-324), "0." + std::string(323, '0') + "5");
  std::string max = FormatDoublePositional(std::numeric_limits<double>::max());
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.substr(0, 17), "17976931348623157");
  EXPECT_EQ(max.find_first_not_of('0', 17), std::string::npos);
}

TEST(WriteJson, NumbersAsTheDoublesTheyHold) {
  struct Case {
    Json value;
    std::string want;
  };
  // Exponents start below 1e-6 and at 1e21. Integers do not pass through a double, which would
  // round the largest uint64 up to 18446744073709551616.
  const Case cases[] = {
      {1.0, "1"},
      {0.5, "0.5"},
      {0.0, "0"},
      {-0.0, "-0"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {-2.5e-8, "-2.5e-8"},
      {1e20, "100000000000000000000"},
      {1.2345678901234568e20, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {Json(std::int64_t{-7}), "-7"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteJson(c.value), c.want) << c.want;
}

TEST(WriteJson, CompactWithKeysInByteOrder) {
  Json body = {{"z", 1.0},
               {"\xC3\xA9", 2.0},
               {"B", {{"b", true}, {"a", nullptr}}},
               {"a", Json::array({3.0, "x", Json::object()})}};
  // Bytes decide the order: 'B' (0x42), 'a' (0x61), 'z' (0x7A), then 0xC3.
  EXPECT_EQ(WriteJson(body),
            "{\"B\":{\"a\":null,\"b\":true},\"a\":[3,\"x\",{}],\"z\":1,"
            "\"\xC3\xA9\":2}");
  EXPECT_EQ(WriteJson(Json::array()), "[]");
  EXPECT_EQ(WriteJson(nullptr), "null");
}

TEST(WriteJson, EscapesStringsAndReplacesInvalidUtf8) {
  EXPECT_EQ(WriteJson("q\"\\\n\x01 é"), "\"q\\\"\\\\\\n\\u0001 é\"");
  std::string out;
  EXPECT_NO_THROW(out = WriteJson(Json{{"k\xFF", "v\xC3"}}));
  // A stray 0xFF and a lead byte without its continuation each become U+FFFD, in keys as in
  // values.
  EXPECT_EQ(out, "{\"k\xEF\xBF\xBD\":\"v\xEF\xBF\xBD\"}");
}

// Past the length at which a text gets room of its own first, texts are
// written as the short ones are, and what follows them is not lost.
TEST(WriteJson, LongTextsAsTheParserWouldDumpThem) {
  // Each round adds 10 bytes, so 2000 rounds and the invalid last byte make 20001.
  std::string text;
  while (text.size() < 20000) text += "a\"\\\n\x01é中";
  text += "\xFF";
  const Json body = {{"long", text}, {"more", {{"b", text}, {"n", 1.5}}}, {"z", "end"}};
  // The 1.5 matters: for a whole double the two differ, dump writing "1.0" where WriteJson writes
  // "1".
  EXPECT_EQ(WriteJson(body), body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

TEST(WriteJsonObject, WritesTheMembersAsWriteJsonWritesTheirObject) {
  const std::string a = "a", b = "b\"", c = "c";
  const Json one = 1.0, text = std::string(10000, 'x') + "\n", nested = {{"y", {2.5, nullptr}}};
  const Json object = {{a, one}, {b, text}, {c, nested}};
  // Listed in key order, the order in which the object writes its members.
  const common::JsonMember members[] = {{a, one}, {b, text}, {c, nested}};
  EXPECT_EQ(common::WriteJsonObject(members), WriteJson(object));
  EXPECT_EQ(common::WriteJsonObject({}), "{}");
}

TEST(WriteJson, DeepNestingDoesNotExhaustTheStack) {
  const int depth = 200000;
  Json deep = Json::array();
  for (int i = 0; i < depth; ++i) deep = Json::array({std::move(deep)});
  std::string out = WriteJson(deep);
  // 200000 wraps around one empty array make 200001 pairs of brackets.
  EXPECT_EQ(out.size(), 2u * (depth + 1));
  EXPECT_EQ(out.substr(0, 3), "[[[");
}

}  // namespace
