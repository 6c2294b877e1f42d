#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mcp/tool.hpp"

namespace tools {

// One family of open API jobs that a wait tool follows: the definition of
// its wait tool, the state tool it polls, and where that tool's reply says
// the job has finished or failed. The integer "status" fields are not used:
// what their values mean is documented nowhere. A new family is one row.
struct JobFamily {
  std::string_view wait_tool;                  // e.g. "wait_for_video"
  std::string_view state_tool;                 // the tool it polls, e.g. "video"
  std::string_view id_param;                   // the state tool's one argument, e.g. "id"
  std::string_view title;                      // the modern list's short title
  std::string_view noun;                       // what the sentence of the result calls the job
  std::string_view working;                    // the progress message's word, e.g. "rendering"
  std::string_view artefact;                   // JSON pointer into "data" of the finished job's
                                               // product, e.g. "/video_url"; "" for none
  bool reports_progress = false;               // "data" has "progress", 0 to 100
  std::array<std::string_view, 2> error_keys;  // members of "data" holding the error
                                               // text; "" for none
  std::array<mcp::Param, 2> params;            // the id of the state tool, timeout_seconds
  std::string_view description;                // the wait tool's, in the catalog's language
};

// Every family, in the order of the catalog.
std::span<const JobFamily> JobFamilies();

enum class JobOutcome { kRunning, kFinished, kFailed };

// What one state reply tells.
struct JobState {
  JobOutcome outcome = JobOutcome::kRunning;
  std::optional<double> progress;  // as the reply gives it, when the family reports it
  std::string error;               // a failed job's error text
};

// The state that `reply`, the whole reply text of the family's state tool,
// tells from its own data: a non-empty error text means failed; the family's
// artefact, or a progress of 100 or more, means finished; anything else,
// an unreadable reply included, is still running.
JobState JudgeJob(const JobFamily& family, std::string_view reply);

// The default and the most a wait lasts, in seconds.
inline constexpr double kDefaultWaitSeconds = 50;
inline constexpr double kMostWaitSeconds = 900;

}  // namespace tools
