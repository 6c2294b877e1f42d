/*
 * Follows one job by polling its state tool until there is something to tell the client.
 * WaitForJob builds a JobWait for the single call; its Run loop alternates Poll, which stores the
 * reply and its verdict, with a rest cut into heartbeats by Notify. The time, the state requests,
 * the rests and the interruptions all go through the call's CallControl. Each way out but a failed
 * state request ends in Answer, which pairs the last reply with a sentence.
 */
#include "tools/job_wait.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace tools {
namespace {

using mcp::Interruption;
using Clock = mcp::CallControl::Clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstDelay{2000};
constexpr milliseconds kLongestDelay{10000};

// The job as the sentence names it: "the video 7f3a".
std::string Named(const JobFamily& family, const std::string& id) {
  std::string name = "the ";
  name += family.noun;
  if (!id.empty()) name += " " + id;
  return name;
}

// Rounds to one decimal and drops trailing zeros: 33.333 becomes "33.300000" and then "33.3 %".
// The decimal point stops the trimming, so 100 keeps its own zeros and only loses the point.
std::string Percent(double progress) {
  const double shown = std::floor(progress * 10 + 0.5) / 10;
  std::string text = std::to_string(shown);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text + " %";
}

// Adding 0.5 before the conversion cuts off the fraction rounds to the nearest second: 49.6 gives
// 50.
long long WholeSeconds(Clock::duration elapsed) {
  return std::chrono::duration_cast<std::chrono::duration<double>>(elapsed).count() + 0.5;
}

// One wait in progress: the last reply and what it told, and the progress
// notifications sent so far.
class JobWait {
 public:
  // The state tool gets the client's arguments without timeout_seconds, which is meant for the
  // wait alone; the deadline is therefore read from the original arguments. Anything but an object
  // becomes {}, because erase and value need one.
  JobWait(const JobFamily& family, const mcp::Json& arguments, mcp::CallControl& control)
      : family_(family), control_(control), start_(control.Now()) {
    state_arguments_ = arguments.is_object() ? arguments : mcp::Json::object();
    state_arguments_.erase("timeout_seconds");
    const mcp::Json& id = state_arguments_.value(family.id_param, mcp::Json());
    // Only for the sentences: a string stands without quotes, a number 42 reads "42", and a
    // missing id leaves just the noun.
    id_ = id.is_string() ? id.get<std::string>() : id.is_null() ? "" : id.dump();
    deadline_ = start_ + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(WaitSeconds(&arguments)));
  }

  mcp::ToolResponse Run();

 private:
  // One state request; its error response when it failed.
  std::optional<mcp::ToolResponse> Poll();
  void Notify(Clock::time_point now, bool due);
  mcp::ToolResponse Answer(std::string sentence) const;
  std::string Running(Clock::time_point now) const;
  std::string Stopped(Interruption why, Clock::time_point now) const;

  // Held by reference, as is the control, so both must outlive the wait.
  const JobFamily& family_;
  mcp::CallControl& control_;
  mcp::Json state_arguments_;
  std::string id_;
  Clock::time_point start_, deadline_;
  std::string reply_;  // the last state reply
  JobState state_;
  // Counts failed requests too; PollDelay derives the next rest from it.
  int polls_ = 0;
  double noted_ = -1;  // the last progress notified; -1 before the first
  Clock::time_point noted_at_{};
};

// A failed call, an error result or one without content is handed back at once, leaving reply_ and
// state_ as they were. Otherwise both are replaced together, so the sentence matches the reply
// shown.
std::optional<mcp::ToolResponse> JobWait::Poll() {
  mcp::ToolResponse response = control_.CallTool(family_.state_tool, state_arguments_);
  ++polls_;
  if (!response || response.value().is_error || response.value().content.empty()) {
    return response;
  }
  reply_ = std::move(response.value().content.front().text);
  state_ = JudgeJob(family_, reply_);
  return std::nullopt;
}

// Progress must grow from one notification to the next: a heartbeat, or a
// job whose progress went back, moves it on by a thousandth, which a
// 15-minute wait's heartbeats take to a tenth at most.
void JobWait::Notify(Clock::time_point now, bool due) {
  if (!control_.WantsProgress()) return;
  // A finished job counts as 100 even if its reply gave no progress, and a job without progress
  // starts at 0.
  double progress = state_.outcome == JobOutcome::kFinished ? 100 : state_.progress.value_or(0);
  progress = std::clamp(progress, 0.0, 100.0);
  if (progress <= noted_) {
    if (!due) return;
    // With 40 already sent and still 40 reported, a due heartbeat sends 40.001. Rounding to
    // thousandths keeps floating-point residue from building up.
    progress = std::round((noted_ + 0.001) * 1000) / 1000;
  }
  std::string message(family_.working);
  if (state_.outcome == JobOutcome::kFinished) {
    message = "finished";
  } else if (state_.progress) {
    // The text shows the job's own progress, not the nudged number.
    message += " " + Percent(*state_.progress);
  }
  control_.Progress(progress, 100, message);
  noted_ = progress;
  noted_at_ = now;
}

mcp::ToolResponse JobWait::Answer(std::string sentence) const {
  mcp::CallToolResult result;
  result.content.push_back({reply_});
  result.content.push_back({std::move(sentence)});
  return mcp::ToolResponse::Ok(std::move(result));
}

std::string JobWait::Running(Clock::time_point now) const {
  std::string text = Named(family_, id_);
  text[0] = 'T';  // the sentence starts with it
  text += " is still running after " + std::to_string(WholeSeconds(now - start_)) + " s";
  if (state_.progress) text += " at " + Percent(*state_.progress);
  return text + "; call " + std::string(family_.wait_tool) + " again to keep waiting.";
}

// Names the ended input for whatever is not a stop signal, so Run must deal with kNone and
// kCancelled before calling it.
std::string JobWait::Stopped(Interruption why, Clock::time_point now) const {
  const char* cause =
      why == Interruption::kStopSignal ? "the server was asked to stop" : "the input ended";
  std::string text = "Stopped waiting after " + std::to_string(WholeSeconds(now - start_)) +
                     " s because " + cause + "; " + Named(family_, id_) + " was still running";
  if (state_.progress) text += " at " + Percent(*state_.progress);
  return text + ".";
}

// The order of the checks matters. Cancellation comes first, so no progress follows it; a finished
// or failed verdict comes before a stop, so a result already in hand is still reported. The
// deadline comes last, and after a poll, so a timeout of 0 still makes one request.
mcp::ToolResponse JobWait::Run() {
  for (;;) {
    if (std::optional<mcp::ToolResponse> failed = Poll()) return std::move(*failed);
    Clock::time_point now = control_.Now();
    const Interruption why = control_.Interrupted();
    if (why == Interruption::kCancelled) return Answer({});  // never sent
    Notify(now, noted_ < 0 || now - noted_at_ >= kProgressHeartbeat);
    if (state_.outcome == JobOutcome::kFinished) {
      return Answer("Finished: " + Named(family_, id_) + " is done.");
    }
    if (state_.outcome == JobOutcome::kFailed) {
      return Answer("Failed: " + Named(family_, id_) + " reports the error: " + state_.error);
    }
    if (why != Interruption::kNone) return Answer(Stopped(why, now));
    if (now >= deadline_) return Answer(Running(now));
    // Cutting the rest at the deadline gives one last poll there. If requests took no time, a 50 s
    // wait would poll at 0, 2, 5, 9.5, 16.25, 26.25, 36.25, 46.25 and 50 s.
    const Clock::time_point next_poll = std::min(now + PollDelay(polls_), deadline_);
    // Rest until the next poll; heartbeats on the way while nothing changes.
    for (;;) {
      Clock::time_point wake = next_poll;
      // noted_at_ is set by now, since the first Notify always sends when progress is wanted.
      if (control_.WantsProgress()) wake = std::min(wake, noted_at_ + kProgressHeartbeat);
      const Interruption interrupted = control_.WaitUntil(wake);
      now = control_.Now();
      if (interrupted == Interruption::kCancelled) return Answer({});
      if (interrupted != Interruption::kNone) return Answer(Stopped(interrupted, now));
      // A wake before next_poll, for a heartbeat or otherwise, goes round again without a state
      // request.
      if (now >= next_poll) break;
      if (now - noted_at_ >= kProgressHeartbeat) Notify(now, true);
    }
  }
}

}  // namespace

// Gives 2000, 3000, 4500 and 6750 ms, then 10125 cut to 10000. The loop stops once the limit is
// passed, so a large count costs no more steps.
milliseconds PollDelay(int polls_done) {
  double delay = static_cast<double>(kFirstDelay.count());
  for (int i = 1; i < polls_done && delay < kLongestDelay.count(); ++i) delay *= 1.5;
  return std::min(milliseconds(static_cast<long long>(delay)), kLongestDelay);
}

// A timeout of -5 gives 0 and 5000 gives 900, while the string "30" is no number and gives 50.
double WaitSeconds(const mcp::Json* arguments) {
  if (arguments == nullptr || !arguments->is_object()) return kDefaultWaitSeconds;
  auto found = arguments->find("timeout_seconds");
  if (found == arguments->end() || !found->is_number()) return kDefaultWaitSeconds;
  const double seconds = found->get<double>();
  if (std::isnan(seconds)) return kDefaultWaitSeconds;
  return std::clamp(seconds, 0.0, kMostWaitSeconds);
}

mcp::ToolResponse WaitForJob(const JobFamily& family, const mcp::Json& arguments,
                             mcp::CallControl& control) {
  return JobWait(family, arguments, control).Run();
}

}  // namespace tools
