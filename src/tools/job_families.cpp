/*
 * Describes in one table the open API jobs that can be waited for, and judges their state replies.
 * Each family yields a tool row answered by WaitAnswer; a call finds its family again by tool name
 * and goes to WaitForJob, which polls the state tool and hands each reply to JudgeJob. The table
 * is constant and JudgeJob keeps nothing between calls, so a verdict rests on one reply alone.
 */
#include "tools/job_families.hpp"

#include <nlohmann/json.hpp>

#include "mcp/call_control.hpp"
#include "tools/catalog.hpp"
#include "tools/job_wait.hpp"

namespace tools {
namespace {

// The 50 and 900 repeat kDefaultWaitSeconds and kMostWaitSeconds, and the descriptions below state
// them too. Change them together, since WaitSeconds goes by the constants.
constexpr mcp::Param kTimeout =
    Number("timeout_seconds")
        .Description("最长等待秒数，默认50，最多900；超时返回最后的状态")
        .Default("50")
        .Minimum("0")
        .Maximum("900");

// `id` must equal the row's id_param, by which the wait reads the job's id from the arguments.
constexpr std::array<mcp::Param, 2> IdAndTimeout(std::string_view id, std::string_view text) {
  return {String(id).Required().Description(text), kTimeout};
}

// The terminal-state table, one family a line: {wait tool, state tool, its id, title, noun,
// progress word, artefact, reports progress, error keys, parameters, then the description}.
// clang-format off
constexpr JobFamily kFamilies[] = {
    {"wait_for_audio_task", "get_audio_task_state", "task_id", "等待音频任务", "speech task", "synthesising", "/full/url", false, {"errMsg", "errReason"}, IdAndTimeout("task_id", "音频合成任务的唯一标识"),
     "等待合成音频任务结束：每隔几秒查询一次 get_audio_task_state，直到音频合成完成（有 full.url）或失败（有 errMsg/errReason），最长等待 timeout_seconds 秒（默认50秒，最多900秒）。返回最后一次查询的结果和一句说明；未结束时再次调用即可继续等待"},
    {"wait_for_customised_audio", "get_customised_audio", "id", "等待定制声音", "custom voice", "training", "", true, {"err_msg", ""}, IdAndTimeout("id", "定制声音的唯一标识"),
     "等待定制声音训练结束：每隔几秒查询一次 get_customised_audio，直到进度达到100或失败（有 err_msg），最长等待 timeout_seconds 秒（默认50秒，最多900秒）。返回最后一次查询的结果和一句说明；未结束时再次调用即可继续等待"},
    {"wait_for_customised_person", "customised_person", "id", "等待定制数字人", "custom digital person", "training", "", true, {"err_reason", ""}, IdAndTimeout("id", "定制数字人的唯一标识"),
     "等待定制数字人训练结束：每隔几秒查询一次 customised_person，直到进度达到100或失败（有 err_reason），最长等待 timeout_seconds 秒（默认50秒，最多900秒）。返回最后一次查询的结果和一句说明；未结束时再次调用即可继续等待"},
    {"wait_for_video", "video", "id", "等待合成视频", "video", "rendering", "/video_url", true, {"", ""}, IdAndTimeout("id", "视频唯一标识"),
     "等待合成视频任务结束：每隔几秒查询一次 video，直到视频合成完成（有 video_url 或进度达到100），最长等待 timeout_seconds 秒（默认50秒，最多900秒）。返回最后一次查询的结果和一句说明；未结束时再次调用即可继续等待"},
};
// clang-format on

// Every wait tool's answer: the family is found by the tool's own name.
mcp::ToolResponse WaitAnswer(const orvane::CallContext&, const mcp::CallToolRequest& request) {
  for (const JobFamily& family : kFamilies) {
    if (family.wait_tool != request.name) continue;
    if (request.control == nullptr) {
      return mcp::ToolResponse::Ok(
          mcp::CallToolResult::Error(request.name + " runs only off the reading loop"));
    }
    // Missing arguments become an empty object, so the state tool is then called without an id.
    return WaitForJob(family, request.arguments.value_or(mcp::Json::object()), *request.control);
  }
  return mcp::ToolResponse::Fail("no job family waits under " + request.name);
}

// Sets an answer and no endpoint, so HandlerOf returns WaitAnswer directly.
constexpr ToolRow RowOf(const JobFamily& family) {
  return {.tool = LongRunning({.name = family.wait_tool,
                               .description = family.description,
                               .params = family.params,
                               .title = family.title,
                               .effect = kReadsOnly}),
          .answer = &WaitAnswer};
}

// Written out by index, so a fifth family also needs RowOf(kFamilies[4]); the assertion below
// stops the build without it.
constexpr ToolRow kRows[] = {RowOf(kFamilies[0]), RowOf(kFamilies[1]), RowOf(kFamilies[2]),
                             RowOf(kFamilies[3])};
static_assert(std::size(kRows) == std::size(kFamilies), "one wait tool per family");

bool NonEmptyText(const nlohmann::json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

}  // namespace

std::span<const JobFamily> JobFamilies() {
  return kFamilies;
}

std::span<const ToolRow> WaitTools() {
  return kRows;
}

// Errors are looked for before products, so a custom voice reply with progress 100 and a non-empty
// err_msg counts as failed.
JobState JudgeJob(const JobFamily& family, std::string_view reply) {
  JobState state;
  // With exceptions off, malformed text gives a discarded value, which is no object and so leaves
  // the job running.
  const nlohmann::json doc = nlohmann::json::parse(reply, nullptr, false);
  if (!doc.is_object()) return state;
  auto found = doc.find("data");
  if (found == doc.end() || !found->is_object()) return state;
  const nlohmann::json& data = *found;
  if (family.reports_progress) {
    auto progress = data.find("progress");
    if (progress != data.end() && progress->is_number()) state.progress = progress->get<double>();
  }
  for (std::string_view key : family.error_keys) {
    // Both keys of the video row are empty, so that family never comes out as failed here.
    if (key.empty()) continue;
    auto error = data.find(key);
    if (error != data.end() && NonEmptyText(*error)) {
      state.outcome = JobOutcome::kFailed;
      state.error = error->get<std::string>();
      return state;
    }
  }
  // An empty JSON pointer would name the whole of "data", so a family without an artefact skips
  // this.
  if (!family.artefact.empty()) {
    const nlohmann::json::json_pointer artefact{std::string(family.artefact)};
    if (data.contains(artefact) && NonEmptyText(data.at(artefact))) {
      state.outcome = JobOutcome::kFinished;
      return state;
    }
  }
  // Speech tasks never set progress and finish only by their artefact; for the others 99.9 is
  // still running and 100 is finished.
  if (state.progress && *state.progress >= 100) state.outcome = JobOutcome::kFinished;
  return state;
}

}  // namespace tools
