/*
 * Checks the video tools' outgoing arguments and the reply data they accept. Creation is the
 * exception to passing arguments through: two watermark members are set at the top level, whatever
 * the caller sent. The other tools forward what they get, as a query for kVideo and as a body for
 * kDeleteVideo and kVideoList.
 */
#include <string>
#include <vector>

#include "e2e/tool_endpoints.hpp"
#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {
namespace {

// The caller's false and 3 at the top level become true and 0, and a call with no arguments still
// sends both. The same two names inside person keep the caller's false and 2, so the rewrite must
// not descend into nested objects.
TEST_F(VideoToolsTest, CreateSetsTheTopLevelWatermarkAndLeavesPersonAlone) {
  const std::vector<SentCase> cases = {
      {kCreateVideo, std::nullopt,
       R"({"add_compliance_watermark":true,"compliance_watermark_position":0})"},
      {kCreateVideo, R"({"add_compliance_watermark":false,"compliance_watermark_position":3})",
       R"({"add_compliance_watermark":true,"compliance_watermark_position":0})"},
      {kCreateVideo,
       R"({"person":{"id":"p","add_compliance_watermark":false,"compliance_watermark_position":2},)"
       R"("screen_width":720})",
       R"({"add_compliance_watermark":true,"compliance_watermark_position":0,)"
       R"("person":{"add_compliance_watermark":false,"compliance_watermark_position":2,"id":"p"},)"
       R"("screen_width":720})"},
      // Nothing the fragments declare is enforced or filled in.
      {kCreateVideo, R"({"person":{"id":"p"},"audio":{"volume":150},"bg_color":"#000"})",
       R"({"add_compliance_watermark":true,"audio":{"volume":150},"bg_color":"#000",)"
       R"("compliance_watermark_position":0,"person":{"id":"p"}})"},
  };
  // The expected column already holds the forced pair, so unchanged here means equal to that
  // column, not to the arguments.
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

TEST_F(VideoToolsTest, OtherToolsSendTheArgumentsUnchanged) {
  const std::vector<SentCase> cases = {
      {kDeleteVideo, R"({"id":"v-1"})", R"({"id":"v-1"})"},
      {kVideo, R"({"id":"v-1"})", "id=v-1"},
      {kVideoList, "{}", "{}"},
      {kVideoList, R"({"page":2,"page_size":50})", R"({"page":2,"page_size":50})"},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

TEST_F(VideoToolsTest, ReplyDataMustFitTheRecord) {
  // Spelling matters for kVideoList: page_info may hold any value, but pageinfo is matched, so its
  // text page "1" is refused where a number is needed.
  const std::vector<FitCase> cases = {
      {kCreateVideo, R"("v-1")", true},
      {kCreateVideo, R"({"id":"v-1"})", false},
      {kDeleteVideo, "null", true},
      {kDeleteVideo, "0", false},
      {kVideo,
       R"({"id":"v","status":3,"progress":100,"duration":12,"audio_urls":["a","b"],"create_time":1})",
       true},
      {kVideo, R"({"duration":null})", true},
      {kVideo, R"({"id":"v"})", true},
      {kVideo, R"({"duration":12.5})", false},
      {kVideo, R"({"audio_urls":{"0":"a"}})", false},
      {kVideo, R"({"video_url":1})", false},
      // The page record has no JSON keys: "list" and "List" match the list
      // field by name, while "page_info" matches nothing and is never checked.
      {kVideoList, R"({"list":[{"id":"v","status":1}],"page_info":"anything"})", true},
      {kVideoList, R"({"List":[null],"page_info":5})", true},
      {kVideoList, R"({"list":{"id":"v"}})", false},
      {kVideoList, R"({"list":[{"status":"1"}]})", false},
      {kVideoList, R"({"pageinfo":{"page":"1"}})", false},
  };
  for (const FitCase& c : cases) ExpectFit(c);
}

}  // namespace
}  // namespace e2e
