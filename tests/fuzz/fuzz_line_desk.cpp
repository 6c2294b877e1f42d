// The serving loop's desk with interleaved cancellations: lines go in as
// ServeStdio hands them over (to the desk while a call is in hand, else to
// the server, a long call to the desk), read from the fuzzer's bytes as a
// script of requests of our own (pings, calls that end at once, long calls
// that end only when interrupted, cancellations of earlier ones, modern
// requests, progress tokens) and raw lines between them. After the end of
// input: every line written is one JSON message; no request of ours is
// answered twice; a long call is answered exactly when no cancellation named
// it; the answers other than pings come in the order of their requests.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/call_control.hpp"
#include "mcp/call_desk.hpp"
#include "mcp/server.hpp"

namespace {

using nlohmann::json;

constexpr mcp::Param kNoParams[] = {mcp::String("x")};

[[noreturn]] void Broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "broken (%s): %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Waits until something interrupts it, reporting progress on the way.
mcp::ToolResponse Long(const orvane::CallContext&, const mcp::CallToolRequest& request) {
  mcp::CallControl* control = request.control;
  if (control == nullptr) Broken("a long call ran in line", request.name);
  for (int step = 1;; ++step) {
    const auto why = control->WaitUntil(control->Now() + std::chrono::milliseconds(2));
    if (why != mcp::Interruption::kNone) break;
    control->Progress(step, 0, "");
  }
  return mcp::ToolResponse::Ok(mcp::CallToolResult::Text("ended"));
}

mcp::Server& TheServer() {
  static mcp::Server server = [] {
    mcp::Server made("desk", "1", {mcp::WithRecovery()});
    made.AddTool({.name = "long", .params = kNoParams, .long_running = true}, Long);
    made.AddTool({.name = "quick"}, [](const orvane::CallContext&, const mcp::CallToolRequest&) {
      return mcp::ToolResponse::Ok(mcp::CallToolResult::Text("quick"));
    });
    return made;
  }();
  return server;
}

std::mutex g_written_mutex;
std::vector<std::string> g_written;

base::Status Record(std::string& line) {
  std::lock_guard lock(g_written_mutex);
  g_written.push_back(line);
  return base::Ok{};
}

// One desk for the process: its threads live as long as it does.
mcp::CallDesk& TheDesk() {
  static mcp::CallDesk desk(TheServer(), Record);
  return desk;
}

// One line as ServeStdio serves it.
void Serve(std::string_view line) {
  mcp::CallDesk& desk = TheDesk();
  if (desk.Busy() && desk.Offer(line)) return;
  std::optional<mcp::LongCall> deferred;
  std::optional<std::string> answer = TheServer().HandleLine(line, {}, &deferred);
  if (deferred) {
    desk.Start(std::move(*deferred));
  } else if (answer) {
    Record(*answer);
  }
}

constexpr std::string_view kModernMeta =
    R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
    R"("io.modelcontextprotocol/clientCapabilities":{})";

struct Sent {
  std::string id;  // "zq<n>": raw lines holding "zq" are left out
  enum Kind { kPing, kQuick, kLong } kind;
  bool cancelled = false;
};

std::string Request(const Sent& sent, bool modern, bool token) {
  std::string line = R"({"jsonrpc":"2.0","id":")" + sent.id + "\",";
  if (sent.kind == Sent::kPing) return line + R"("method":"ping"})";
  line += R"("method":"tools/call","params":{"name":")";
  line += sent.kind == Sent::kLong ? "long" : "quick";
  line += "\"";
  if (modern || token) {
    std::string meta(kModernMeta);
    if (!modern) meta = R"("_meta":{)";
    if (token) meta += std::string(modern ? "," : "") + R"("progressToken":")" + sent.id + "\"";
    line += "," + meta + "}";
  }
  return line + "}}";
}

void Check(const std::vector<Sent>& sent) {
  std::vector<std::string> written;
  {
    std::lock_guard lock(g_written_mutex);
    written.swap(g_written);
  }
  std::map<std::string, int> answers;
  std::vector<std::string> order;  // ids of our answers other than pings
  for (const std::string& line : written) {
    if (line.find('\n') != std::string::npos) Broken("line feed inside", line);
    const json message = json::parse(line, nullptr, false);
    if (!message.is_object()) Broken("not a JSON object", line);
    if (!message.contains("id")) continue;  // progress and acknowledgments
    if (!message["id"].is_string()) continue;
    const std::string id = message["id"];
    if (id.rfind("zq", 0) != 0) continue;
    if (++answers[id] > 1) Broken("answered twice", line);
    order.push_back(id);
  }
  std::vector<std::string> expected;
  for (const Sent& s : sent) {
    const bool answered = answers.count(s.id) != 0;
    if (s.kind == Sent::kLong && answered == s.cancelled) {
      Broken(s.cancelled ? "a cancelled long call was answered"
                         : "a long call no cancellation named went unanswered",
             s.id);
    }
    if (s.kind != Sent::kPing && answered) expected.push_back(s.id);
  }
  std::erase_if(order, [&](const std::string& id) {
    return std::find_if(sent.begin(), sent.end(), [&](const Sent& s) {
             return s.id == id && s.kind == Sent::kPing;
           }) != sent.end();
  });
  if (order != expected) Broken("answers out of order", written.empty() ? "" : written.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<Sent> sent;
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t op = data[at++];
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {
        const Sent::Kind kind = op % 8 == 0   ? Sent::kPing
                                : op % 8 == 1 ? Sent::kQuick
                                              : Sent::kLong;
        sent.push_back({"zq" + std::to_string(sent.size()), kind});
        Serve(Request(sent.back(), (op & 0x10) != 0, (op & 0x20) != 0));
        break;
      }
      case 3:
      case 4: {  // a cancellation of the k-th request back
        if (sent.empty()) break;
        const std::size_t back = (op >> 3) % sent.size();
        Sent& named = sent[sent.size() - 1 - back];
        named.cancelled = true;
        Serve(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":")" +
              named.id + R"(","reason":"fuzz"}})");
        break;
      }
      default: {  // a raw line: up to the next line feed or the end
        const std::size_t end =
            std::min<std::size_t>(size, std::find(data + at, data + size, '\n') - data);
        const std::string_view raw(reinterpret_cast<const char*>(data + at), end - at);
        at = end + 1;
        if (raw.find("zq") == std::string_view::npos) Serve(raw);
        break;
      }
    }
  }
  TheDesk().EndOfInput();
  Check(sent);
  return 0;
}
