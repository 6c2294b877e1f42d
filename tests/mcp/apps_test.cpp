// Which client capabilities declare the view's extension.
#include "mcp/apps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Parses client capabilities from JSON text and compares what DeclaresApps says of them with the
// expected yes or no. A yes needs the ui extension under extensions, with mimeTypes as an array
// that holds the exact HTML profile string; another type listed beside it does no harm.
TEST(DeclaresApps, OnlyTheExtensionWithTheHtmlProfileCounts) {
  // The shapes that do not fit (a bare string, numbers, true, an empty array, null) must give
  // false rather than throw.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"extensions":{"io.modelcontextprotocol/ui":{"mimeTypes":["text/html;profile=mcp-app"]}}})",
       true},
      {R"({"extensions":{"io.modelcontextprotocol/ui":{"mimeTypes":["text/uri-list","text/html;profile=mcp-app"]}}})",
       true},
      {R"({"extensions":{"io.modelcontextprotocol/ui":{"mimeTypes":["text/html"]}}})", false},
      {R"({"extensions":{"io.modelcontextprotocol/ui":{"mimeTypes":"text/html;profile=mcp-app"}}})",
       false},
      {R"({"extensions":{"io.modelcontextprotocol/ui":{"mimeTypes":[1,null]}}})", false},
      {R"({"extensions":{"io.modelcontextprotocol/ui":{}}})", false},
      {R"({"extensions":{"io.modelcontextprotocol/ui":true}})", false},
      {R"({"extensions":{"io.modelcontextprotocol/other":{"mimeTypes":["text/html;profile=mcp-app"]}}})",
       false},
      {R"({"experimental":{"io.modelcontextprotocol/ui":{"mimeTypes":["text/html;profile=mcp-app"]}}})",
       false},
      {R"({"extensions":[]})", false},
      {"{}", false},
      {"null", false},
  };
  for (const auto& [capabilities, declares] : cases) {
    EXPECT_EQ(mcp::DeclaresApps(mcp::Json::parse(capabilities)), declares) << capabilities;
  }
}

}  // namespace
