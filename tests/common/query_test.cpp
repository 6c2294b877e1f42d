/*
 * Pins down how JSON values become URL query text. A single value is turned into text, text is
 * percent-escaped byte by byte, and a whole object becomes key=value pairs joined with &. The
 * first two are tested alone; the AppendQuery table then shows both effects together, along with
 * the rules for which pairs are kept. The tests share no state and can run in any order.
 */
#include "common/query.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using common::QueryEscape;
using common::StrVal;
using Json = nlohmann::json;

TEST(StrVal, JsonValuesByKind) {
  struct Case {
    const char* name;
    Json value;
    std::string want;
  };
  // Doubles are written with the fewest digits that read back as the same value, and never with an
  // exponent. So 1.2345678901234568e20 gives its 17 digits followed by four zeros, and 0.1 + 0.2
  // keeps its trailing 4 instead of becoming 0.3.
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

TEST(QueryEscape, KeepsOnlyUnreservedBytes) {
  EXPECT_EQ(QueryEscape("AZaz09-_.~"), "AZaz09-_.~");
  EXPECT_EQ(QueryEscape("a b&c=d#e+f/g?h%i"), "a%20b%26c%3Dd%23e%2Bf%2Fg%3Fh%25i");
  // The plain literal ends at its first NUL, so no %00 is expected here; the next check passes a
  // length of 2 to get the NUL through.
  EXPECT_EQ(QueryEscape("é\x7F\x00"), "%C3%A9%7F");
  EXPECT_EQ(QueryEscape(std::string("\x00\xFF", 2)), "%00%FF");
  // A long text is counted first for its room; the bytes are the same.
  std::string piece = "a b/é~", want_piece = "a%20b%2F%C3%A9~", text, want;
  // Each piece grows from 7 bytes to 15, so 14000 bytes must become 30000.
  for (int i = 0; i < 2000; ++i) text += piece, want += want_piece;
  EXPECT_EQ(QueryEscape(text), want);
  std::string appended = "x?";
  // Text already in the target stays as it is: the ? of "x?" is not escaped.
  common::AppendQueryEscaped(appended, text);
  EXPECT_EQ(appended, "x?" + want);
}

TEST(AppendQuery, Table) {
  struct Case {
    const char* name;
    Json params;
    std::string want;
  };
  // Null and empty text both read as "" in StrVal, yet differ here: null keeps its key as "k=",
  // while empty text drops the whole pair, separator included. Nested whole doubles also lose
  // their fraction, so 1.0 in an array comes out as 1.
  const Case cases[] = {
      {"key order is byte order", Json{{"b", "2"}, {"a", "1"}, {"B", "0"}}, "B=0&a=1&b=2"},
      {"only an empty text", Json{{"k", ""}}, ""},
      {"empty text left out between others", Json{{"a", 1.0}, {"b", ""}, {"c", 2.0}}, "a=1&c=2"},
      {"null keeps the key", Json{{"k", nullptr}}, "k="},
      {"false and zero stay", Json{{"f", false}, {"z", 0.0}}, "f=false&z=0"},
      {"numbers from JSON", Json::parse(R"({"n": 10, "f": 2.5, "s": 1e-7, "l": 1e21})"),
       "f=2.5&l=1000000000000000000000&n=10&s=0.0000001"},
      {"escaping of key and value", Json{{"k y&", "a&b=c#d+e f é"}},
       "k%20y%26=a%26b%3Dc%23d%2Be%20f%20%C3%A9"},
      {"array as escaped JSON", Json{{"ids", {1.0, "x"}}}, "ids=%5B1%2C%22x%22%5D"},
      {"object as escaped sorted JSON", Json{{"o", {{"b", 1.0}, {"a", 2.0}}}},
       "o=%7B%22a%22%3A2%2C%22b%22%3A1%7D"},
      {"empty map", Json::object(), ""},
  };
  auto query_of = [](const Json& params) {
    std::string query;
    common::AppendQuery(query, params);
    return query;
  };
  for (const auto& c : cases) {
    EXPECT_EQ(query_of(c.params), c.want) << c.name;
  }
  // Null in place of an object adds nothing, just like an empty object.
  EXPECT_EQ(query_of(nullptr), "");
}

}  // namespace
