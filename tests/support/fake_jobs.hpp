#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/fake_open_api.hpp"

namespace testsupport {

// Jobs of the open API whose state advances on a clock: the four state
// endpoints of the fake answer each request from the named job's script,
// by the time since the job was added. An unknown id is refused with a
// non-zero code, as the open API refuses it.
class FakeJobs {
 public:
  // From `at` after the job was added (until the next step) the state
  // endpoint's "data" is `data`, raw JSON.
  struct Step {
    std::chrono::milliseconds at;
    std::string data;
  };

  // Installs itself on `api`'s state endpoints; must outlive the requests.
  explicit FakeJobs(FakeOpenApi& api);

  void Add(const std::string& id, std::vector<Step> script);
  // How many state requests named the job so far.
  [[nodiscard]] int Polls(const std::string& id) const;
  // How long after the job was added each of them came.
  [[nodiscard]] std::vector<std::chrono::milliseconds> PollTimes(const std::string& id) const;

  // The state paths, as the wait tools' families poll them.
  static constexpr const char* kAudioTaskPath = "/open/v1/audio_task_state";  // POST, task_id
  static constexpr const char* kVideoPath = "/open/v1/video";                 // GET, id
  static constexpr const char* kVoicePath = "/open/v1/customised_audio";      // GET, id
  static constexpr const char* kPersonPath = "/open/v1/customised_person";    // GET, id

 private:
  struct Job {
    std::chrono::steady_clock::time_point added;
    std::vector<Step> script;
    std::vector<std::chrono::milliseconds> polls;
  };
  FakeReply Answer(const RecordedRequest& request);

  mutable std::mutex mutex_;
  std::map<std::string, Job> jobs_;
};

}  // namespace testsupport
