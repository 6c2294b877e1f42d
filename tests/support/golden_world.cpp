/*
 * Replays the recorded session's surroundings and reads its transcripts. The constructor loads the
 * fake API with fixed replies, starts the server with that API's address in its environment, and
 * takes the server's first output line as the banner. Separately, ReadTranscript runs each line
 * through RequestOf, which undoes escapes by Unescape, and attaches answer lines to the request
 * before them.
 */
#include "support/golden_world.hpp"

#include <fstream>
#include <map>

namespace testsupport {
namespace {

// A token that never expires (so the token reply in the transcript is
// stable) and one fixed reply per endpoint, some of them refusals or replies
// that do not fit the record.
void FillApi(FakeOpenApi& api) {
  api.ReplyToken("golden-token", 4102444800);
  // Shared by the routes whose reply carries no data.
  const std::string ok = R"({"code":0,"msg":"ok","data":null,"trace_id":"t"})";
  const std::map<std::string, std::string> replies = {
      {"GET /open/v1/user_info", R"({"code":0,"msg":"ok","data":{"name":"n","id":"1"}})"},
      {"GET /open/v1/user_duration", R"({"code":0,"msg":"ok","data":{"resi_total_bean":"x"}})"},
      {"GET /open/v1/font_list", R"({"code":0,"msg":"ok","data":[{"id":"f1","name":"黑体"}]})"},
      {"POST /open/v1/create_audio_task", R"({"code":0,"msg":"ok","data":{"task_id":"a-1"}})"},
      {"POST /open/v1/audio_task_state", R"({"code":40001,"msg":"任务不存在","data":null})"},
      {"GET /open/v1/list_common_audio", ok},
      {"POST /open/v1/create_customised_audio", ok},
      {"POST /open/v1/delete_customised_audio", R"({"code":0,"msg":"ok","data":"deleted"})"},
      {"GET /open/v1/customised_audio", ok},
      {"POST /open/v1/list_customised_audio", ok},
      {"GET /open/v1/list_common_dp", ok},
      {"POST /open/v1/create_customised_person", ok},
      {"POST /open/v1/delete_customised_person", ok},
      {"GET /open/v1/customised_person", ok},
      {"POST /open/v1/list_customised_person", ok},
      {"GET /open/v1/common/create_upload_url",
       R"({"code":0,"msg":"ok","data":{"url":"https://u.example/put?sig=1","id":"f-1"}})"},
      {"POST /open/v1/common/file_list", ok},
      {"POST /open/v1/common/delete_file", ok},
      {"POST /open/v1/create_video", R"({"code":0,"msg":"ok","data":{"id":"v-1"}})"},
      {"POST /open/v1/delete_video", ok},
      {"GET /open/v1/video", R"({"code":0,"msg":"ok","data":{"id":7}})"},
      {"POST /open/v1/video_list", ok},
  };
  for (const auto& [route, body] : replies) {
    // Each key splits at its first blank: "GET /open/v1/video" gives blank = 3, so method "GET"
    // and path "/open/v1/video".
    const size_t blank = route.find(' ');
    api.Reply(route.substr(0, blank), route.substr(blank + 1), Answer(body));
  }
}

}  // namespace

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the end of the text has nothing to escape and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == 'x') {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Steps to the second hex digit, and the loop's ++i then passes it: "\x41b" gives "A", then
      // "b".
      i += 2;
    } else {
      // Any other character stands for itself, which covers "\\".
      out += kind == '0' ? '\0' : kind == 'r' ? '\r' : kind;
    }
  }
  return out;
}

std::optional<std::string> RequestOf(const std::string& line) {
  if (line.rfind("> ", 0) == 0) return line.substr(2);
  if (line.rfind(">\\ ", 0) == 0) return Unescape(line.substr(3));
  return std::nullopt;
}

std::vector<Exchange> ReadTranscript(const std::string& path) {
  // Binary mode keeps the bytes of each line as stored, with no line-end translation.
  std::ifstream in(path, std::ios::binary);
  std::vector<Exchange> exchanges;
  std::string line;
  // Comments and answers count too, so the number matches the line in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (std::optional<std::string> request = RequestOf(line)) {
      exchanges.push_back({number, std::move(*request), std::nullopt});
    } else if (line.rfind("< ", 0) == 0 && !exchanges.empty()) {
      // A later answer to the same request replaces the earlier one; an answer before any request
      // is dropped.
      exchanges.back().answer = line.substr(2);
    }
  }
  return exchanges;
}

GoldenWorld::GoldenWorld(const std::string& binary) {
  // The replies must be in place before the server starts, since it may call the API at once.
  FillApi(api_);
  server_ = std::make_unique<ServerProcess>(
      ServerProcess::Options{binary,
                             {{"OPENAPI_HOST", api_.BaseUrl()},
                              {"APP_ID", "golden-app"},
                              {"APP_SECRET", "golden-secret"},
                              {"SOURCE_DIR", dir_.path()},
                              {"TOKEN_CACHE_KEY", "0123456789abcdef01234567"}},
                             dir_.path()});
  // Taking the banner here leaves the next ReadLine or Call to return an answer; it is nullopt if
  // no line came in time.
  banner_ = server_->ReadLine();
}

}  // namespace testsupport
