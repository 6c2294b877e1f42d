// The platform room's OS-independent parts, built for every OS: the log
// line's layout, the lock wait's pacing and the lifetime of an owned handle.

#include "platform/os_shared.hpp"

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

#include "platform/platform.hpp"

namespace platform {
namespace detail {

LockTry PollLock(std::chrono::milliseconds wait, const std::function<LockTry()>& try_once) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause(2);
  for (;;) {
    const LockTry got = try_once();
    if (got != LockTry::kBusy) return got;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return LockTry::kBusy;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

}  // namespace detail

OwnedHandle::~OwnedHandle() {
  if (value_ != kNone) close_(value_);
}

OwnedHandle::OwnedHandle(OwnedHandle&& other) noexcept
    : value_(std::exchange(other.value_, kNone)), close_(other.close_) {}

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
  if (this != &other) {
    if (value_ != kNone) close_(value_);
    value_ = std::exchange(other.value_, kNone);
    close_ = other.close_;
  }
  return *this;
}

std::string LocalTimestamp() {
  const std::tm local = detail::LocalTime(std::time(nullptr));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S ", &local);
  return buf;
}

void LogLine(std::string_view message) {
  std::string line = LocalTimestamp();
  line.append(message);
  line.push_back('\n');
  // A log line that cannot be written has nowhere else to go.
  (void)WriteStderr(line);
}

}  // namespace platform
