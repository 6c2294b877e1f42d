#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "mcp/long_call.hpp"

namespace mcp {

class Server;

// Where the serving loop hands a long call, so that it can go on reading
// while the call runs. One call is in hand at a time, on a worker thread;
// while it is, a ping is answered at once, a cancellation that names it
// stops it (and nothing is ever sent for it), and every other line waits in
// a queue that the worker serves after the call, in the order received, so
// tool calls still run one at a time. Once the queue is empty the loop serves
// lines itself again. A cancelled call's thread is let go: the next line is
// served without waiting for its end.
class CallDesk {
 public:
  // Writes one line (its line feed added here) to the client.
  using Writer = std::function<base::Status(std::string& line)>;

  CallDesk(Server& server, Writer write);
  ~CallDesk();
  CallDesk(const CallDesk&) = delete;
  CallDesk& operator=(const CallDesk&) = delete;

  // Whether a call is in hand or lines wait behind one. Cheap: the loop asks
  // before every line.
  [[nodiscard]] bool Busy() const {
    return busy_ != nullptr && busy_->load(std::memory_order_acquire);
  }
  // A line read while busy: taken (answered, applied or queued), or false
  // when the desk went idle meanwhile and the loop serves the line itself.
  bool Offer(std::string_view line);
  // Runs `call` off the reading loop; the desk is busy until it and the
  // lines queued behind it are answered.
  void Start(LongCall call);

  // The input is over: the call in hand and every later one is told so
  // (kInputEnded). Returns once everything taken has been answered.
  void EndOfInput();
  // A stop signal: the call in hand is told so (kStopSignal) and the lines
  // waiting behind it are dropped. Returns once it has been answered.
  void Stop();
  // The first failed write of a line off the reading loop; the loop ends
  // with it.
  [[nodiscard]] base::Status Failure() const;

 private:
  struct Impl;
  Impl& Made();

  Server& server_;
  Writer write_;
  // Made with the first long call: a session without one pays nothing for it.
  // Its threads keep it as long as the process runs.
  std::shared_ptr<Impl> impl_;
  const std::atomic<bool>* busy_ = nullptr;
};

}  // namespace mcp
