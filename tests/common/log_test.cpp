#include "common/log.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::FormatLogLine;

TEST(FormatLogLine, QuotesOnlyValuesThatWouldSplitOrBlurTheLine) {
  struct Case {
    const char* name;
    std::string value;
    std::string want;
  };
  const Case cases[] = {
      {"plain", "http://127.0.0.1:8/open/v1/x?", "http://127.0.0.1:8/open/v1/x?"},
      {"non-ASCII stays", "令牌", "令牌"},
      {"backslash alone stays", R"(a\b)", R"(a\b)"},
      {"empty", "", R"("")"},
      {"blank", "a b", R"("a b")"},
      {"equals sign", "http://h/x?a=1", R"("http://h/x?a=1")"},
      {"quote", R"(say "hi")", R"("say \"hi\"")"},
      {"line breaks and tab", "a\nb\r\tc\\", R"("a\nb\r\tc\\")"},
      {"other control bytes", std::string("x\x01\x7F", 3), R"("x\x01\x7f")"},
      {"HTML page", "<html>\n<body>err</body>\n</html>", R"("<html>\n<body>err</body>\n</html>")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatLogLine("m", {{"k", c.value}}), "m k=" + c.want) << c.name;
  }
}

TEST(FormatLogLine, FieldsFollowTheMessageInOrder) {
  EXPECT_EQ(FormatLogLine("Orvane接口-接口返回错误",
                          {{"url", "http://h/p?"}, {"error", "参数错误"}, {"response", "{}"}}),
            "Orvane接口-接口返回错误 url=http://h/p? error=参数错误 response={}");
  EXPECT_EQ(FormatLogLine("only message", {}), "only message");
}

// A failing call's reply may be many megabytes: each value is cut to a
// bounded length that says how much was left out, before it is quoted.
TEST(FormatLogLine, CutsLongValuesWithAMarker) {
  const std::string body = std::string(4096, 'x');
  EXPECT_EQ(FormatLogLine("m", {{"response", body}}), "m response=" + body);
  // The marker's blanks quote the value, so the line still reads as fields.
  EXPECT_EQ(FormatLogLine("m", {{"response", body + "y"}}),
            "m response=\"" + body + "\xE2\x80\xA6[1 bytes left out]\"");
  const std::string spaced(std::size_t{32} << 20, ' ');
  EXPECT_EQ(FormatLogLine("m", {{"response", spaced}}),
            "m response=\"" + std::string(4096, ' ') + "\xE2\x80\xA6[" +
                std::to_string(spaced.size() - 4096) + " bytes left out]\"");
}

}  // namespace
