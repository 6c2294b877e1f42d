/*
 * Plays back scripted job states to clients that poll the fake open API. The constructor installs
 * one handler for the state paths; it takes the job id from the query of a GET or the JSON body of
 * a POST, records the poll and picks the reply by elapsed time. One mutex guards the jobs, since
 * Add and the readers may run while a request is answered.
 */
#include "support/fake_jobs.hpp"

#include <nlohmann/json.hpp>

namespace testsupport {
namespace {

// The value of `key` in a query string (no escapes: the ids of the tests
// need none).
std::string QueryValue(const std::string& query, const std::string& key) {
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    // Matching with the "=" keeps "id" from matching "idx=7"; in "a=1&id=7" the second pair gives
    // "7".
    if (pair.rfind(key + "=", 0) == 0) return pair.substr(key.size() + 1);
    at = end + 1;
  }
  return {};
}

std::string IdOf(const RecordedRequest& request) {
  if (request.method == "GET") return QueryValue(request.query, "id");
  const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return {};
  const nlohmann::json& id = body.value("task_id", nlohmann::json());
  return id.is_string() ? id.get<std::string>() : std::string();
}

}  // namespace

FakeJobs::FakeJobs(FakeOpenApi& api) {
  auto answer = [this](const RecordedRequest& request) { return Answer(request); };
  api.ReplyBy("POST", kAudioTaskPath, answer);
  for (const char* path : {kVideoPath, kVoicePath, kPersonPath}) api.ReplyBy("GET", path, answer);
}

void FakeJobs::Add(const std::string& id, std::vector<Step> script) {
  std::lock_guard lock(mutex_);
  // Adding a known id again replaces the job, so its clock restarts and its polls are cleared.
  jobs_[id] = Job{std::chrono::steady_clock::now(), std::move(script), {}};
}

int FakeJobs::Polls(const std::string& id) const {
  return static_cast<int>(PollTimes(id).size());
}

std::vector<std::chrono::milliseconds> FakeJobs::PollTimes(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  return found == jobs_.end() ? std::vector<std::chrono::milliseconds>{} : found->second.polls;
}

FakeReply FakeJobs::Answer(const RecordedRequest& request) {
  const std::string id = IdOf(request);
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  if (found == jobs_.end()) {
    return testsupport::Answer(R"({"code":40004,"msg":"任务不存在","data":null})");
  }
  Job& job = found->second;
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - job.added);
  job.polls.push_back(since);
  std::string data = "null";
  // The last step reached wins, so steps must stand in ascending time: with steps at 0 and 300 ms,
  // a poll at 299 ms gets the first.
  for (const Step& step : job.script) {
    if (step.at <= since) data = step.data;
  }
  return testsupport::Answer(R"({"code":0,"msg":"ok","data":)" + data + "}");
}

}  // namespace testsupport
