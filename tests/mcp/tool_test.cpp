#include "mcp/tool.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using mcp::Param;

// The listing is written by hand, not by a JSON library: it must still be the
// very bytes a sorted JSON document of the same definition dumps to, texts
// escaped the same way.
TEST(ToolListedTest, IsTheSortedCompactJsonOfTheDefinition) {
  static constexpr Param kParams[] = {
      mcp::Number("zeta").Required().Default("0.5"),
      mcp::String("alpha")
          .Description("say \"hi\"\\\n\t\x01 文本")
          .Default(R"("a")")
          .Enum(R"(["a","b"])"),
      mcp::Object("empty_object").Required(),
      mcp::Object("object").Description("d").Properties(R"("k":{"type":"string"})"),
  };
  const mcp::Tool tool{"tool \"x\"", "desc", kParams};

  const nlohmann::json expected = {
      {"name", "tool \"x\""},
      {"description", "desc"},
      {"annotations", {{"destructiveHint", true}, {"openWorldHint", true}}},
      {"inputSchema",
       {{"type", "object"},
        {"required", {"zeta", "empty_object"}},
        {"properties",
         {{"zeta", {{"type", "number"}, {"default", 0.5}}},
          {"alpha",
           {{"type", "string"},
            {"description", "say \"hi\"\\\n\t\x01 文本"},
            {"default", "a"},
            {"enum", {"a", "b"}}}},
          {"empty_object", {{"type", "object"}, {"properties", nlohmann::json::object()}}},
          {"object",
           {{"type", "object"},
            {"description", "d"},
            {"properties", {{"k", {{"type", "string"}}}}}}}}}}},
  };
  EXPECT_EQ(tool.Listed(), expected.dump());
}

TEST(ToolListedTest, LeavesOutWhatIsNotThere) {
  EXPECT_EQ(mcp::Tool{"bare"}.Listed(),
            R"({"annotations":{"destructiveHint":true,"openWorldHint":true},)"
            R"("inputSchema":{"properties":{},"type":"object"},"name":"bare"})");
}

}  // namespace
