// The terminal-state table and the wait's pace, against a call control whose
// clock only moves when the wait rests: a 15-minute wait takes no time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mcp/call_control.hpp"
#include "tools/job_families.hpp"
#include "tools/job_wait.hpp"

namespace {

using mcp::Interruption;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = mcp::CallControl::Clock;

// An unknown name throws instead of falling back to some family, so a misspelt tool in a test row
// fails with that name in the message.
const tools::JobFamily& FamilyOf(std::string_view wait_tool) {
  for (const tools::JobFamily& family : tools::JobFamilies()) {
    if (family.wait_tool == wait_tool) return family;
  }
  throw std::runtime_error("no family " + std::string(wait_tool));
}

// The text of `data` is spliced in as raw JSON, not quoted, so it must itself be a valid JSON
// value: Reply("{}") gives {"code":0,"msg":"ok","data":{}}.
std::string Reply(const std::string& data) {
  return R"({"code":0,"msg":"ok","data":)" + data + "}";
}

struct JudgeCase {
  const char* wait_tool;
  std::string data;  // the reply's "data"
  tools::JobOutcome outcome;
  // A row that leaves this out still checks it: it asserts that the judged state carries no
  // progress.
  std::optional<double> progress = std::nullopt;
};

TEST(JobFamilies, TheTerminalStateTable) {
  using tools::JobOutcome;
  // The rows pin which field decides in each family. A video is finished by a non-empty address at
  // 40 as well as by progress 100, while an error text beats progress 100 for customised audio.
  // Values of the wrong type count as absent: the string "100" is no progress and the number 7 is
  // no error.
  const JudgeCase cases[] = {
      {"wait_for_audio_task", R"({"status":1,"full":null})", JobOutcome::kRunning},
      {"wait_for_audio_task", R"({"full":{"url":""}})", JobOutcome::kRunning},
      {"wait_for_audio_task", R"({"full":{"url":"https://a"}})", JobOutcome::kFinished},
      {"wait_for_audio_task", R"({"errMsg":"x"})", JobOutcome::kFailed},
      {"wait_for_audio_task", R"({"errMsg":"","errReason":"y"})", JobOutcome::kFailed},
      {"wait_for_audio_task", R"({"full":"https://a"})", JobOutcome::kRunning},
      {"wait_for_audio_task", R"({"progress":100})", JobOutcome::kRunning},  // reports none
      {"wait_for_video", R"({"progress":40,"video_url":""})", JobOutcome::kRunning, 40},
      {"wait_for_video", R"({"progress":40,"video_url":"https://v"})", JobOutcome::kFinished, 40},
      {"wait_for_video", R"({"progress":100})", JobOutcome::kFinished, 100},
      {"wait_for_video", R"({"status":3,"msg":"失败"})", JobOutcome::kRunning},
      {"wait_for_customised_audio", R"({"progress":99.5})", JobOutcome::kRunning, 99.5},
      {"wait_for_customised_audio", R"({"progress":100})", JobOutcome::kFinished, 100},
      {"wait_for_customised_audio", R"({"progress":100,"err_msg":"坏"})", JobOutcome::kFailed, 100},
      {"wait_for_customised_audio", R"({"progress":"100"})", JobOutcome::kRunning},
      {"wait_for_customised_person", R"({"progress":5,"err_reason":"无人脸"})", JobOutcome::kFailed,
       5},
      {"wait_for_customised_person", R"({"progress":120})", JobOutcome::kFinished, 120},
      {"wait_for_customised_person", R"({"err_reason":7})", JobOutcome::kRunning},
  };
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(std::string(c.wait_tool) + " " + c.data);
    const tools::JobState state = tools::JudgeJob(FamilyOf(c.wait_tool), Reply(c.data));
    EXPECT_EQ(state.outcome, c.outcome);
    EXPECT_EQ(state.progress, c.progress);
  }
  // Replies that tell nothing: still running.
  for (const char* reply :
       {"", "not json", R"({"code":0})", R"({"data":[]})", R"({"data":null})"}) {
    // An unreadable reply must not end a wait, since the next poll may well bring a proper one.
    EXPECT_EQ(tools::JudgeJob(FamilyOf("wait_for_video"), reply).outcome, JobOutcome::kRunning);
  }
  EXPECT_EQ(
      tools::JudgeJob(FamilyOf("wait_for_customised_person"), Reply(R"({"err_reason":"无人脸"})"))
          .error,
      "无人脸");
}

TEST(JobWait, PaceAndTimeout) {
  // Each rest is 1.5 times the one before, starting at 2000 ms: 3000, 4500, 6750. The fifth would
  // be 10125 and is capped at 10000; attempt 500 shows that the cap also holds where the bare
  // power would be enormous.
  EXPECT_EQ(tools::PollDelay(1), milliseconds(2000));
  EXPECT_EQ(tools::PollDelay(2), milliseconds(3000));
  EXPECT_EQ(tools::PollDelay(3), milliseconds(4500));
  EXPECT_EQ(tools::PollDelay(4), milliseconds(6750));
  EXPECT_EQ(tools::PollDelay(5), milliseconds(10000));
  EXPECT_EQ(tools::PollDelay(500), milliseconds(10000));
  const auto seconds_of = [](const char* arguments) {
    const mcp::Json json = mcp::Json::parse(arguments);
    return tools::WaitSeconds(&json);
  };
  // A missing value, a string and a null pointer give the default of 50, while numbers are clamped
  // to 0 through 900: -3 becomes 0 and 5000 becomes 900.
  EXPECT_EQ(seconds_of("{}"), 50);
  EXPECT_EQ(seconds_of(R"({"timeout_seconds":"90"})"), 50);
  EXPECT_EQ(seconds_of(R"({"timeout_seconds":120})"), 120);
  EXPECT_EQ(seconds_of(R"({"timeout_seconds":-3})"), 0);
  EXPECT_EQ(seconds_of(R"({"timeout_seconds":5000})"), 900);
  EXPECT_EQ(tools::WaitSeconds(nullptr), 50);
}

// A control with a clock of its own: a rest moves it to its end at once, or
// to the interruption scheduled before that end.
class FakeControl : public mcp::CallControl {
 public:
  // The state reply's "data" at a time since the start.
  std::function<std::string(milliseconds)> data = [](milliseconds) { return "{}"; };
  // Time since the start and what happens then. It stays in force from that time on, so later
  // questions get the same answer.
  std::optional<std::pair<milliseconds, Interruption>> interruption;
  bool progress_wanted = true;
  bool state_fails = false;

  // When each state call began, before the time the call itself takes.
  std::vector<milliseconds> polls;
  struct Note {
    milliseconds at;
    double progress;
    std::string message;
  };
  std::vector<Note> notes;

  // The comparison includes the moment itself, so an interruption scheduled at 0 ms is in force
  // before the first rest.
  Interruption Interrupted() const override {
    return interruption && Since() >= interruption->first ? interruption->second
                                                          : Interruption::kNone;
  }
  // With an interruption at 5 s and a deadline at 6 s, the clock lands on 5 s and the interruption
  // is returned. One that falls exactly on the deadline takes the lower path, where Interrupted()
  // reports it.
  Interruption WaitUntil(Clock::time_point deadline) override {
    if (interruption && start_ + interruption->first < deadline) {
      // The request time may already have carried the clock past the interruption; taking the
      // larger value keeps time from running backwards.
      now_ = std::max(now_, start_ + interruption->first);
      return interruption->second;
    }
    now_ = std::max(now_, deadline);
    return Interrupted();
  }
  Clock::time_point Now() const override { return now_; }
  bool WantsProgress() const override { return progress_wanted; }
  void Progress(double progress, double total, std::string_view message) override {
    EXPECT_EQ(total, 100);
    notes.push_back({Since(), progress, std::string(message)});
  }
  mcp::ToolResponse CallTool(std::string_view name, mcp::Json arguments) override {
    EXPECT_EQ(name, "video");
    EXPECT_EQ(arguments, mcp::Json::parse(R"({"id":"v9"})")) << "timeout_seconds is the wait's own";
    // Recorded before the clock moves, because the reply below is chosen by the time the call
    // began.
    polls.push_back(Since());
    now_ += milliseconds(40);  // the request itself takes a little
    // The failure is a successful response holding an error result, which is how a tool reports
    // its own failure, as opposed to a failed response.
    if (state_fails) return mcp::ToolResponse::Ok(mcp::CallToolResult::Error("接口返回错误"));
    return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(Reply(data(polls.back()))));
  }
  const std::atomic<bool>* CancelledFlag() const override { return &never_; }

  milliseconds Since() const { return std::chrono::duration_cast<milliseconds>(now_ - start_); }

 private:
  Clock::time_point start_{Clock::now()};
  // Initialised from start_, so it must stay declared after it.
  Clock::time_point now_{start_};
  // Nothing sets this flag; a test's interruption reaches the wait only through Interrupted() and
  // WaitUntil().
  std::atomic<bool> never_{false};
};

mcp::ToolResponse WaitForVideo(FakeControl& control, const char* arguments) {
  return tools::WaitForJob(FamilyOf("wait_for_video"), mcp::Json::parse(arguments), control);
}

// The closing sentence of a wait is the second content item. Any other shape yields a marker text,
// so the comparison fails readably instead of indexing past the end.
std::string SecondText(const mcp::ToolResponse& response) {
  if (!response || response.value().content.size() != 2) return "(no second text)";
  return response.value().content[1].text;
}

// A 15-minute wait on a job that never moves: polls back off to every 10 s,
// a notification at least every 9 s, each one larger than the last.
TEST(JobWait, LongWaitKeepsHostsWaiting) {
  FakeControl control;
  control.data = [](milliseconds) { return R"({"progress":30})"; };
  const mcp::ToolResponse response = WaitForVideo(control, R"({"id":"v9","timeout_seconds":900})");
  EXPECT_EQ(SecondText(response),
            "The video v9 is still running after 900 s at 30 %; call wait_for_video again to keep "
            "waiting.");
  // Rests of 10 s fill 900 s with about 90 polls, and the shorter first rests add a few; more than
  // 100 would mean the pace does not back off.
  ASSERT_GE(control.polls.size(), 90u);
  EXPECT_LE(control.polls.size(), 100u);
  for (size_t i = 1; i < control.polls.size(); ++i) {
    // The longest rest of 10000 ms plus the 40 ms the fake request takes.
    EXPECT_LE(control.polls[i] - control.polls[i - 1], milliseconds(10040));
  }
  // The last rest is cut short to end on the deadline, so this time is exact.
  EXPECT_EQ(control.polls.back(), milliseconds(900000)) << "a last look at the deadline";
  ASSERT_FALSE(control.notes.empty());
  EXPECT_EQ(control.notes.front().progress, 30);
  EXPECT_EQ(control.notes.front().message, "rendering 30 %");
  // The job stays at 30, so the rise comes from tiny steps that keep the values strictly
  // increasing; the bound of 30.2 keeps their sum from looking like real progress.
  for (size_t i = 1; i < control.notes.size(); ++i) {
    EXPECT_GT(control.notes[i].progress, control.notes[i - 1].progress);
    EXPECT_LT(control.notes[i].progress, 30.2);
    EXPECT_LE(control.notes[i].at - control.notes[i - 1].at, tools::kProgressHeartbeat);
  }
}

TEST(JobWait, ProgressFollowsTheJobAndEndsAtAHundred) {
  FakeControl control;
  // Polls fall at roughly 0, 2, 5, 9.5 and 16 s. The repeated 10 and the drop to 5 send nothing,
  // the heartbeat at about 9 s sends 10.001, then 60 follows. The finished job reports 90, yet the
  // last notification says 100.
  control.data = [](milliseconds at) {
    if (at < seconds(3)) return std::string(R"({"progress":10})");
    if (at < seconds(6)) return std::string(R"({"progress":5})");  // went back
    if (at < seconds(12)) return std::string(R"({"progress":60})");
    return std::string(R"({"progress":90,"video_url":"https://v"})");
  };
  const mcp::ToolResponse response = WaitForVideo(control, R"({"id":"v9"})");
  EXPECT_EQ(SecondText(response), "Finished: the video v9 is done.");
  std::vector<double> sent;
  for (const auto& note : control.notes) sent.push_back(note.progress);
  EXPECT_EQ(sent, (std::vector<double>{10, 10.001, 60, 100}));
  EXPECT_EQ(control.notes.back().message, "finished");
}

TEST(JobWait, InterruptionsAndFailures) {
  {
    FakeControl control;  // cancelled while resting: ends at once, its answer never sent
    control.interruption = {seconds(5), Interruption::kCancelled};
    WaitForVideo(control, R"({"id":"v9"})");
    // Another state call after the cancellation would add 40 ms, so exactly 5 s also shows that
    // none was made.
    EXPECT_EQ(control.Since(), seconds(5));
  }
  {
    FakeControl control;
    control.data = [](milliseconds) { return R"({"progress":20})"; };
    // This falls within the second rest, so the sentence reports the 20 % seen by the last poll.
    control.interruption = {seconds(4), Interruption::kStopSignal};
    EXPECT_EQ(SecondText(WaitForVideo(control, R"({"id":"v9"})")),
              "Stopped waiting after 4 s because the server was asked to stop; the video v9 was "
              "still running at 20 %.");
  }
  {
    FakeControl control;  // already over before it began: one look, then the answer
    control.interruption = {milliseconds(0), Interruption::kInputEnded};
    const mcp::ToolResponse response = WaitForVideo(control, R"({"id":"v9"})");
    EXPECT_EQ(control.polls.size(), 1u);
    // Searching backwards from position 0 can match only there, which makes this a prefix check.
    // The single poll took 40 ms, which the sentence shows as 0 s.
    EXPECT_EQ(SecondText(response).rfind("Stopped waiting after 0 s because the input ended", 0),
              0u);
  }
  {
    FakeControl control;
    control.state_fails = true;
    const mcp::ToolResponse response = WaitForVideo(control, R"({"id":"v9"})");
    ASSERT_TRUE(response);
    EXPECT_TRUE(response.value().is_error);
    // The tool's error is passed on alone, without a closing sentence after it.
    ASSERT_EQ(response.value().content.size(), 1u);
    EXPECT_EQ(response.value().content[0].text, "接口返回错误");
  }
  {
    FakeControl control;  // no token: nothing sent on the way
    // The job moves from 1 to 100 during the wait, so there would be progress to report if it were
    // wanted.
    control.progress_wanted = false;
    control.data = [](milliseconds at) {
      return at < seconds(20) ? R"({"progress":1})" : R"({"progress":100})";
    };
    WaitForVideo(control, R"({"id":"v9"})");
    EXPECT_TRUE(control.notes.empty());
  }
}

}  // namespace
