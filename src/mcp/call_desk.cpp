#include "mcp/call_desk.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "mcp/failure.hpp"
#include "mcp/server.hpp"
#include "mcp/tool_table.hpp"
#include "platform/platform.hpp"

namespace mcp {
namespace {

using Lock = std::unique_lock<std::mutex>;

// How long the end of serving waits for the threads of cancelled calls: their
// waits end at once and their transfers within about a second.
constexpr auto kAbandonedGrace = std::chrono::seconds(3);

struct Queued {
  std::string line;
  std::optional<Json> id;  // read when a cancellation asks; null for a notification
};

bool Names(const Json& id, const Json& named) {
  return !id.is_null() && id == named;
}

// Whether a line may be a ping or a cancellation, which are taken at once;
// every other line only waits its turn, unread. A method written with
// escapes is read in full.
bool MayBeUrgent(std::string_view line) {
  return line.find('\\') != std::string_view::npos ||
         line.find(R"("ping")") != std::string_view::npos ||
         line.find("notifications/cancelled") != std::string_view::npos;
}

}  // namespace

struct CallDesk::Impl : std::enable_shared_from_this<CallDesk::Impl> {
  class Control;

  Impl(Server& s, Writer w) : server(s), write(std::move(w)) {}

  Server& server;
  Writer write;

  mutable std::mutex mutex;
  std::condition_variable work;     // the worker waits here for something to do
  std::condition_variable settled;  // the loop waits here for the desk to go idle
  std::atomic<bool> busy{false};

  std::optional<LongCall> next;  // handed over, not begun
  std::deque<Queued> queue;
  std::shared_ptr<Control> in_hand;
  Json in_hand_id;
  // A queued line the worker is serving: a cancellation naming it stops the
  // long call it may turn into. The worker only reads its line.
  std::optional<Queued> serving;
  bool serving_cancelled = false;
  Interruption ending = Interruption::kNone;  // given to every call begun from now on
  std::optional<std::string> failure;

  // The worker threads live as long as the process: one serves the desk,
  // the others wait as spares, among them those let go with a cancelled
  // call once it ended. A thread that ended would run its thread_local
  // destructors, which crashed the Windows program under wine once the
  // thread had made a request.
  int current = -1;  // the thread serving the desk; -1 for none
  int threads = 0;
  std::vector<int> spares;
  int abandoned = 0;  // threads still running a cancelled call

  static void Work(std::shared_ptr<Impl> self, int me);
  // Runs the next call; false when it was cancelled meanwhile and this
  // thread, let go, serves the desk no more (it becomes a spare).
  bool RunNext(Lock& lock);
  void ServeQueued(Lock& lock);
  void WriteLocked(std::string line);
  void SettleIfIdle();
  void Cancel(const Json& id, std::string_view line);
  // The id of a line taken unread, read now.
  const Json& IdOf(Queued& item) const;
  void EnsureWorker();
  void Finish(Lock& lock);
};

class CallDesk::Impl::Control final : public CallControl {
 public:
  Control(Impl& desk, const LongCall& call)
      : desk_(desk), token_(call.progress_token), tools_(call.tools) {}

  // Under the desk's lock.
  void Interrupt(Interruption why) {
    if (why <= why_.load()) return;
    why_.store(why);
    if (why == Interruption::kCancelled) cancelled_.store(true);
    changed_.notify_all();
  }
  bool let_go = false;  // cancelled while in hand: its thread serves the desk no more

  Interruption Interrupted() const override { return why_.load(); }

  Interruption WaitUntil(Clock::time_point deadline) override {
    Lock lock(desk_.mutex);
    changed_.wait_until(lock, deadline, [this] { return why_.load() != Interruption::kNone; });
    return why_.load();
  }

  Clock::time_point Now() const override { return Clock::now(); }

  bool WantsProgress() const override { return !token_.empty(); }

  void Progress(double progress, double total, std::string_view message) override {
    if (token_.empty()) return;
    std::string line = ProgressLine(token_, progress, total, message);
    Lock lock(desk_.mutex);
    // A cancelled call says nothing more, not even how far it got.
    if (why_.load() != Interruption::kCancelled) desk_.WriteLocked(std::move(line));
  }

  ToolResponse CallTool(std::string_view name, Json arguments) override {
    const std::string tool(name);
    if (tools_ == nullptr || tools_->Find(tool) == nullptr) {
      return ToolResponse::Fail("tool '" + tool + "' not found: tool not found");
    }
    CallToolRequest request;
    request.name = tool;
    request.arguments = std::move(arguments);
    request.control = this;
    return tools_->Call(std::move(request));
  }

  const std::atomic<bool>* CancelledFlag() const override { return &cancelled_; }

 private:
  Impl& desk_;
  std::string token_;
  ToolTable* tools_;
  std::atomic<Interruption> why_{Interruption::kNone};
  std::atomic<bool> cancelled_{false};
  std::condition_variable changed_;
};

void CallDesk::Impl::Work(std::shared_ptr<Impl> self, int me) {
  Impl& desk = *self;
  Lock lock(desk.mutex);
  for (;;) {
    desk.work.wait(lock, [&] { return desk.current == me && (desk.next || !desk.queue.empty()); });
    if (desk.next) {
      if (!desk.RunNext(lock)) {
        desk.spares.push_back(me);
        continue;
      }
    } else {
      desk.ServeQueued(lock);
    }
    desk.SettleIfIdle();
  }
}

bool CallDesk::Impl::RunNext(Lock& lock) {
  LongCall call = std::move(*next);
  next.reset();
  auto control = std::make_shared<Control>(*this, call);
  control->Interrupt(ending);
  in_hand = control;
  in_hand_id = call.id;
  lock.unlock();
  Answer answer;
  try {
    answer = call.run(*control);
  } catch (...) {
    answer = std::nullopt;  // the call's own guard answers every failure; nothing reaches here
  }
  lock.lock();
  if (control->let_go) {
    --abandoned;
    settled.notify_all();
    return false;
  }
  in_hand.reset();
  if (answer && control->Interrupted() != Interruption::kCancelled) WriteLocked(std::move(*answer));
  return true;
}

void CallDesk::Impl::ServeQueued(Lock& lock) {
  serving = std::move(queue.front());
  queue.pop_front();
  serving_cancelled = false;
  const std::string_view line = serving->line;
  lock.unlock();
  std::optional<LongCall> deferred;
  Answer answer = server.HandleLine(line, {}, &deferred);
  lock.lock();
  serving.reset();
  // A cancellation of a line served in line came too late for it.
  const bool cancelled = std::exchange(serving_cancelled, false);
  if (deferred) {
    // Begun by this thread next, unless it was cancelled before it began.
    if (!cancelled) next = std::move(deferred);
    return;
  }
  if (answer) WriteLocked(std::move(*answer));
}

void CallDesk::Impl::WriteLocked(std::string line) {
  if (failure) return;
  if (base::Status written = write(line); !written) {
    failure = written.error();
    // The loop may be waiting for input that never comes: it must learn of
    // the failure now, as it would from an answer of its own.
    platform::InterruptStdinRead();
  }
}

void CallDesk::Impl::SettleIfIdle() {
  if (next || !queue.empty() || in_hand || serving) return;
  busy.store(false);
  settled.notify_all();
}

void CallDesk::Impl::Cancel(const Json& id, std::string_view line) {
  if (in_hand && Names(id, in_hand_id)) {
    // The thread is let go with its call; another serves what follows.
    in_hand->Interrupt(Interruption::kCancelled);
    in_hand->let_go = true;
    in_hand.reset();
    ++abandoned;
    current = -1;
    if (next || !queue.empty()) EnsureWorker();
    SettleIfIdle();
    return;
  }
  if (serving && Names(id, IdOf(*serving))) {
    serving_cancelled = true;
    return;
  }
  if (next && Names(id, next->id)) {  // handed over, not begun: it never will be
    next.reset();
    SettleIfIdle();
    return;
  }
  auto queued =
      std::find_if(queue.begin(), queue.end(), [&](Queued& item) { return Names(id, IdOf(item)); });
  if (queued != queue.end()) {
    queue.erase(queued);
    SettleIfIdle();
    return;
  }
  // Not ours to stop (a subscription, a request answered already): it goes
  // its usual way, in turn.
  queue.push_back({std::string(line), nullptr});
  EnsureWorker();
  work.notify_all();
}

const Json& CallDesk::Impl::IdOf(Queued& item) const {
  if (!item.id) item.id = server.Peek(item.line).id;
  return *item.id;
}

void CallDesk::Impl::EnsureWorker() {
  if (current >= 0) return;
  if (!spares.empty()) {
    current = spares.back();
    spares.pop_back();
    work.notify_all();
    return;
  }
  current = threads++;
  std::thread(&Impl::Work, shared_from_this(), current).detach();
}

void CallDesk::Impl::Finish(Lock& lock) {
  settled.wait(lock, [this] { return !busy.load(); });
  // The process ends after this: the threads of cancelled calls must not
  // still be inside it, if they can help it.
  settled.wait_for(lock, kAbandonedGrace, [this] { return abandoned == 0; });
  ending = Interruption::kNone;  // the desk may serve another input
}

CallDesk::CallDesk(Server& server, Writer write) : server_(server), write_(std::move(write)) {}

// The threads keep the desk; they wait for work that never comes.
CallDesk::~CallDesk() = default;

CallDesk::Impl& CallDesk::Made() {
  if (!impl_) {
    impl_ = std::make_shared<Impl>(server_, write_);
    busy_ = &impl_->busy;
  }
  return *impl_;
}

bool CallDesk::Offer(std::string_view line) {
  Impl& desk = *impl_;
  Server::LinePeek peek;
  const bool urgent = MayBeUrgent(line);
  if (urgent) peek = desk.server.Peek(line);
  Lock lock(desk.mutex);
  if (!desk.busy.load()) return false;
  switch (peek.kind) {
    case Server::LinePeek::Kind::kPing: {
      lock.unlock();
      // A ping reads nothing a call in hand changes.
      if (Answer answer = desk.server.HandleLine(line)) {
        lock.lock();
        desk.WriteLocked(std::move(*answer));
      }
      return true;
    }
    case Server::LinePeek::Kind::kCancellation:
      desk.Cancel(peek.cancelled, line);
      return true;
    case Server::LinePeek::Kind::kOther:
      desk.queue.push_back(
          {std::string(line), urgent ? std::optional<Json>(peek.id) : std::nullopt});
      desk.EnsureWorker();
      desk.work.notify_all();
      return true;
  }
  return true;
}

void CallDesk::Start(LongCall call) {
  Impl& desk = Made();
  Lock lock(desk.mutex);
  desk.next = std::move(call);
  desk.busy.store(true);
  desk.EnsureWorker();
  desk.work.notify_all();
}

void CallDesk::EndOfInput() {
  if (!impl_) return;
  Impl& desk = *impl_;
  Lock lock(desk.mutex);
  desk.ending = std::max(desk.ending, Interruption::kInputEnded);
  if (desk.in_hand) desk.in_hand->Interrupt(Interruption::kInputEnded);
  desk.Finish(lock);
}

void CallDesk::Stop() {
  if (!impl_) return;
  Impl& desk = *impl_;
  Lock lock(desk.mutex);
  desk.ending = Interruption::kStopSignal;
  if (desk.in_hand) desk.in_hand->Interrupt(Interruption::kStopSignal);
  desk.queue.clear();
  desk.SettleIfIdle();
  desk.Finish(lock);
}

base::Status CallDesk::Failure() const {
  if (!impl_) return base::Ok{};
  Lock lock(impl_->mutex);
  if (impl_->failure) return base::Fail(*impl_->failure);
  return base::Ok{};
}

}  // namespace mcp
