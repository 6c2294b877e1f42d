// Every answer a 2024-11-05 host can get today, frozen: the transcript in
// tests/data replays against the server binary byte for byte. Anything new
// the server learns must leave these lines alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_open_api.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace {

// "> " a request line as sent; "< " the one answer line it gets, absent for
// lines the server does not answer. A request starting ">\ " is written with
// C escapes (\xNN, \0, \r, \\) for bytes a text file cannot show.
struct Exchange {
  int line_number = 0;
  std::string request;
  std::optional<std::string> answer;
};

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == 'x') {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += kind == '0' ? '\0' : kind == 'r' ? '\r' : kind;
    }
  }
  return out;
}

std::vector<Exchange> ReadTranscript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Exchange> exchanges;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("> ", 0) == 0) {
      exchanges.push_back({number, line.substr(2), std::nullopt});
    } else if (line.rfind(">\\ ", 0) == 0) {
      exchanges.push_back({number, Unescape(line.substr(3)), std::nullopt});
    } else if (line.rfind("< ", 0) == 0 && !exchanges.empty()) {
      exchanges.back().answer = line.substr(2);
    }
  }
  return exchanges;
}

// The open API as the transcript meets it: a token that never expires (so
// the token reply in the transcript is stable) and one fixed reply per
// endpoint, some of them refusals or replies that do not fit the record.
void FillApi(testsupport::FakeOpenApi& api) {
  api.ReplyToken("golden-token", 4102444800);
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
    const size_t blank = route.find(' ');
    api.Reply(route.substr(0, blank), route.substr(blank + 1), testsupport::Answer(body));
  }
}

// With ORVANE_WRITE_TRANSCRIPT set, the answers of today's binary are written
// into the file instead of compared: for adding request lines, never for
// making a changed answer pass.
void WriteAnswers(const std::string& path, testsupport::ServerProcess& server) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("< ", 0) == 0) continue;
    out << line << '\n';
    const bool escaped = line.rfind(">\\ ", 0) == 0;
    if (line.rfind("> ", 0) != 0 && !escaped) continue;
    server.WriteLine(escaped ? Unescape(line.substr(3)) : line.substr(2));
    if (auto answer = server.ReadLine(std::chrono::milliseconds(1500)))
      out << "< " << *answer << '\n';
  }
  std::ofstream(path, std::ios::binary) << out.str();
}

TEST(LegacyTranscript, EveryAnswerStaysByteForByte) {
  const std::string path = std::string(ORVANE_TEST_DATA_DIR) + "/legacy_transcript.txt";
  const std::vector<Exchange> exchanges = ReadTranscript(path);
  ASSERT_GT(exchanges.size(), 50u) << path;

  testsupport::FakeOpenApi api;
  FillApi(api);
  testsupport::TempDir dir;
  testsupport::ServerProcess server({ORVANE_MCP_BINARY,
                                     {{"OPENAPI_HOST", api.BaseUrl()},
                                      {"APP_ID", "golden-app"},
                                      {"APP_SECRET", "golden-secret"},
                                      {"SOURCE_DIR", dir.path()},
                                      {"TOKEN_CACHE_KEY", "0123456789abcdef01234567"}},
                                     dir.path()});
  ASSERT_EQ(server.ReadLine(), "start orvane mcp server !");
  if (std::getenv("ORVANE_WRITE_TRANSCRIPT") != nullptr) {
    WriteAnswers(path, server);
    GTEST_SKIP() << "answers written to " << path;
  }
  for (const Exchange& exchange : exchanges) {
    if (!exchange.answer) {
      server.WriteLine(exchange.request);
      continue;
    }
    EXPECT_EQ(server.Call(exchange.request), exchange.answer)
        << "transcript line " << exchange.line_number << ": " << exchange.request;
  }
  server.CloseStdin();
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_EQ(server.RemainingStdout(), "") << "an answer to a line that must not get one";
}

}  // namespace
