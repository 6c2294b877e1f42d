#include "common/value.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using common::FormatDoublePositional;
using common::QueryEscape;
using common::StrVal;
using common::WriteJson;
using Json = nlohmann::json;

TEST(StrVal, JsonValuesByKind) {
  struct Case {
    const char* name;
    Json value;
    std::string want;
  };
  const Case cases[] = {
      {"null", nullptr, ""},
      {"true", true, "true"},
      {"false", false, "false"},
      {"text unchanged", "a b&c=é", "a b&c=é"},
      {"empty text", "", ""},
      {"whole double", 10.0, "10"},
      {"double with fraction", 2.5, "2.5"},
      {"one ten-millionth", 1e-7, "0.0000001"},
      {"ten to the 21", 1e21, "1000000000000000000000"},
      {"huge double never uses an exponent", 1.5e25, "15000000000000000000000000"},
      {"beyond 2^53: shortest digits, then zeros", 1.2345678901234568e20, "123456789012345680000"},
      {"negative zero", -0.0, "-0"},
      {"negative", -3.25, "-3.25"},
      {"shortest round trip", 0.1 + 0.2, "0.30000000000000004"},
      {"int64", Json(std::int64_t{-42}), "-42"},
      {"uint64 max", Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {"array as compact JSON", Json::parse(R"([1, 2.5, "x", null])"), R"([1,2.5,"x",null])"},
      {"object keys sorted at every level", Json::parse(R"({"b": {"d": 1, "c": 2}, "a": []})"),
       R"({"a":[],"b":{"c":2,"d":1}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrVal(c.value), c.want) << c.name;
}

TEST(StrVal, NativeOverloads) {
  EXPECT_EQ(StrVal(std::int8_t{-8}), "-8");
  EXPECT_EQ(StrVal(std::uint8_t{255}), "255");
  EXPECT_EQ(StrVal(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(StrVal(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(StrVal(true), "true");
  EXPECT_EQ(StrVal("text"), "text");
  EXPECT_EQ(StrVal(0.5), "0.5");
  // Single precision is widened first, so its tenth keeps the widened digits.
  EXPECT_EQ(StrVal(0.1f), "0.10000000149011612");
  EXPECT_EQ(StrVal(1.0f), "1");
}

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
  EXPECT_EQ(out, "{\"k\xEF\xBF\xBD\":\"v\xEF\xBF\xBD\"}");
}

TEST(WriteJson, DeepNestingDoesNotExhaustTheStack) {
  const int depth = 200000;
  Json deep = Json::array();
  for (int i = 0; i < depth; ++i) deep = Json::array({std::move(deep)});
  std::string out = WriteJson(deep);
  EXPECT_EQ(out.size(), 2u * (depth + 1));
  EXPECT_EQ(out.substr(0, 3), "[[[");
}

TEST(QueryEscape, KeepsOnlyUnreservedBytes) {
  EXPECT_EQ(QueryEscape("AZaz09-_.~"), "AZaz09-_.~");
  EXPECT_EQ(QueryEscape("a b&c=d#e+f/g?h%i"), "a%20b%26c%3Dd%23e%2Bf%2Fg%3Fh%25i");
  EXPECT_EQ(QueryEscape("é\x7F\x00"), "%C3%A9%7F");
  EXPECT_EQ(QueryEscape(std::string("\x00\xFF", 2)), "%00%FF");
}

}  // namespace
