#pragma once

// A server with upload_file listed (extras on, one upload folder), the fake
// open API handing out slots on a fake object store.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/tools_e2e_fixture.hpp"
#include "support/fake_object_store.hpp"

namespace e2e {

inline constexpr const char* kUploadUrlPath = "/open/v1/common/create_upload_url";

class UploadFileTest : public ToolsE2ETest {
 protected:
  UploadFileTest() {
    root_ = (std::filesystem::path(files_.path()) / "up").generic_string();
    std::filesystem::create_directories(root_);
  }

  std::map<std::string, std::string> ExtraEnv() const override {
    return {{"TOOLS_EXTRAS", "on"}, {"UPLOAD_ROOTS", root_}, {"UPLOAD_MAX_BYTES", MaxBytes()}};
  }
  virtual std::string MaxBytes() const { return "2147483648"; }

  // create_upload_url answers with a slot on the fake store.
  std::string ReplySlot(const std::string& key, const std::string& mime = "video/mp4") {
    const nlohmann::json reply = {{"code", 0},
                                  {"msg", "ok"},
                                  {"data",
                                   {{"sign_url", store_.SignedUrl(key)},
                                    {"full_path", "customised_person/" + key},
                                    {"key", key},
                                    {"mime_type", mime},
                                    {"file_id", "f-" + key}}}};
    const std::string text = reply.dump();
    api_.Reply("GET", kUploadUrlPath, Ok(text));
    return text;
  }

  ToolAnswer Upload(const nlohmann::json& arguments) {
    return CallTool("upload_file", arguments.dump());
  }

  // The same for a call that may take longer than an ordinary answer.
  nlohmann::json SlowUpload(const nlohmann::json& arguments, std::chrono::seconds wait) {
    const nlohmann::json request = {
        {"jsonrpc", "2.0"},
        {"id", ++next_id_},
        {"method", "tools/call"},
        {"params", {{"name", "upload_file"}, {"arguments", arguments}}}};
    server_->WriteLine(request.dump());
    const std::optional<std::string> line = server_->ReadLine(wait);
    if (!line) return nullptr;
    return nlohmann::json::parse(*line, nullptr, false);
  }

  // Every text item of the answer's result.
  static std::vector<std::string> Texts(const ToolAnswer& answer) {
    std::vector<std::string> texts;
    if (!answer.line.contains("result")) return texts;
    for (const auto& item : answer.line["result"]["content"]) texts.push_back(item["text"]);
    return texts;
  }

  std::string InRoot(const std::string& name) const { return root_ + "/" + name; }

  testsupport::TempDir files_;
  std::string root_;
  testsupport::FakeObjectStore store_;
};

}  // namespace e2e
