#pragma once

// What both OS's sources of this room lean on: the OS-independent parts live
// once in os_shared.cpp, and each OS's sources supply the one primitive it
// needs from them. Not part of the room's interface.

#include <chrono>
#include <ctime>
#include <functional>

namespace platform::detail {

// The broken-down local time of `now`; defined by each OS's platform source.
std::tm LocalTime(std::time_t now);

// One non-blocking try at a lock.
enum class LockTry { kHeld, kBusy, kFailed };

// Repeats `try_once` until it holds or fails, or until `wait` has passed
// (kBusy then). Polled rather than blocking, so the wait stays bounded
// without a signal; the pause grows so that many waiters do not keep the CPU
// busy.
LockTry PollLock(std::chrono::milliseconds wait, const std::function<LockTry()>& try_once);

}  // namespace platform::detail
