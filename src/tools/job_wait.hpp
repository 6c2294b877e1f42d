#pragma once

#include <chrono>

#include "mcp/call_control.hpp"
#include "mcp/types.hpp"
#include "tools/job_families.hpp"

namespace tools {

// How long a wait rests after its n-th state request (n from 1) before the
// next: about 2 s after the first, then half as long again each time, never
// more than 10 s.
std::chrono::milliseconds PollDelay(int polls_done);

// While nothing changes, a progress notification at least this often, so that
// hosts which restart their time limit on progress keep waiting.
inline constexpr std::chrono::seconds kProgressHeartbeat{9};

// The seconds a call's "timeout_seconds" asks for: the default when it is
// missing or no number, cut to 0 .. kMostWaitSeconds.
double WaitSeconds(const mcp::Json* arguments);

// Follows one job of `family` (the state tool's argument in `arguments`) by
// calling its state tool through `control` at once and then at PollDelay's
// pace, one request at a time, until it has finished or failed, the time is
// up, or an interruption comes. The result's first text is the last state
// reply as the state tool returned it; the second says in one sentence what
// happened. A state request that fails ends the wait with its error result;
// a job the API reports failed does not.
mcp::ToolResponse WaitForJob(const JobFamily& family, const mcp::Json& arguments,
                             mcp::CallControl& control);

}  // namespace tools
