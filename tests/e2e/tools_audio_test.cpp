/*
 * Checks the two speech tools: what they send to the open API and which replies they accept. The
 * cases run one after another against the same server, and the fixture's helper clears the
 * recorded requests before each call, so one case cannot satisfy or spoil the next.
 */
#include <string>
#include <vector>

#include "e2e/tool_endpoints.hpp"
#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {
namespace {

TEST_F(AudioToolsTest, CreateAlwaysSendsTheWatermarkFlagAndNothingElseAdded) {
  // The flag is forced: an explicit false still goes out as true, and a call without arguments
  // still sends an object holding it. Bodies are compared byte for byte, so the expected text
  // lists its keys in alphabetical order, with "audio_man" ahead of "text" although the call gives
  // them the other way round.
  const std::vector<SentCase> cases = {
      {kCreateAudioTask, std::nullopt, R"({"aigc_watermark":true})"},
      {kCreateAudioTask, "{}", R"({"aigc_watermark":true})"},
      {kCreateAudioTask, R"({"aigc_watermark":false})", R"({"aigc_watermark":true})"},
      // "speed" left out stays out although the schema advertises a default;
      // an undeclared key travels along.
      {kCreateAudioTask, R"({"text":{"text":"你好"},"audio_man":"m1","volume":80.5,"x_extra":[1]})",
       R"({"aigc_watermark":true,"audio_man":"m1","text":{"text":"你好"},"volume":80.5,"x_extra":[1]})"},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

TEST_F(AudioToolsTest, StateSendsTheArgumentsUnchanged) {
  // The null member must stay in the body; dropping it as empty would fail the comparison.
  const std::vector<SentCase> cases = {
      {kAudioTaskState, R"({"task_id":"t-9"})", R"({"task_id":"t-9"})"},
      {kAudioTaskState, R"({"task_id":"t-9","unknown":null})",
       R"({"task_id":"t-9","unknown":null})"},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

TEST_F(AudioToolsTest, ReplyDataMustFitTheRecord) {
  // Checking reaches into nested records: a "level" of "high" inside a subtitle's keywords is
  // enough to refuse the whole reply. Durations may be fractional, as 1.25 is, but "status" must
  // be whole, so 1.5 fails. Null is accepted for an object, a list or a list element.
  const std::vector<FitCase> cases = {
      {kCreateAudioTask, R"({"task_id":"t-1"})", true},
      {kCreateAudioTask, R"({})", true},
      {kCreateAudioTask, R"({"task_id":17})", false},
      {kCreateAudioTask, R"("t-1")", false},
      {kAudioTaskState,
       R"({"id":"t","status":2,"full":null,"slice":[],"errMsg":"","errReason":""})", true},
      {kAudioTaskState,
       R"({"status":1,"text":["a"],"full":{"url":"u","path":"p","duration":3},)"
       R"("slice":[null,{"duration":1.25}],"subtitles":[{"key":"k","start_time":3,)"
       R"("end_time":4.5,"subtitle":"s","keywords":[{"text":"w","level":2}]}],"focus_titles":null})",
       true},
      {kAudioTaskState, R"({"status":1.5})", false},
      {kAudioTaskState, R"({"full":{"duration":"3"}})", false},
      {kAudioTaskState, R"({"slice":{"duration":1}})", false},
      {kAudioTaskState, R"({"text":"a"})", false},
      {kAudioTaskState, R"({"errMsg":{"why":"x"}})", false},
      {kAudioTaskState, R"({"subtitles":[{"keywords":[{"level":"high"}]}]})", false},
  };
  for (const FitCase& c : cases) ExpectFit(c);
}

}  // namespace
}  // namespace e2e
