// Writes the golden files of tests/data from the requests in tests/golden,
// answered by the server binary in the session the tests replay:
//
//   orvane-golden SERVER REQUESTS_DIR DATA_DIR OUT_DIR
//
// OUT_DIR/legacy_transcript.txt is REQUESTS_DIR/legacy_transcript.requests
// with each request's answer line after it; OUT_DIR/tools_list.json is the
// result of the tools/list in REQUESTS_DIR/tools_list.requests, printed for
// review with the member order of DATA_DIR/tools_list.json (scripts/golden.sh).
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "golden/list_layout.hpp"
#include "support/golden_world.hpp"

namespace {

// A request after every line of the script: its answer marks where the
// answers to that line end, so a line that gets none costs no wait.
constexpr std::string_view kMark = R"({"jsonrpc":"2.0","id":"golden-mark","method":"ping"})";
constexpr std::string_view kMarkAnswer = R"({"jsonrpc":"2.0","id":"golden-mark","result":{}})";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// The script with the answer lines of each of its requests after it; false
// when the server stops answering or does not end cleanly.
bool Record(const std::string& binary, const std::string& script, std::string& transcript) {
  testsupport::GoldenWorld world(binary);
  testsupport::ServerProcess& server = world.server();
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    transcript += line + '\n';
    const std::optional<std::string> request = testsupport::RequestOf(line);
    if (!request) continue;
    server.WriteLine(*request);
    server.WriteLine(kMark);
    for (;;) {
      const std::optional<std::string> answer = server.ReadLine();
      if (!answer) {
        std::cerr << "no answer after: " << line << '\n';
        return false;
      }
      if (*answer == kMarkAnswer) break;
      transcript += "< " + *answer + '\n';
    }
  }
  server.CloseStdin();
  return server.Wait() == 0 && server.RemainingStdout().empty();
}

// The answer of the transcript's first request, as a document.
nlohmann::ordered_json FirstAnswer(const std::string& transcript) {
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("< ", 0) == 0) {
      return nlohmann::ordered_json::parse(line.substr(2), nullptr, false);
    }
  }
  return nlohmann::ordered_json();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: orvane-golden SERVER REQUESTS_DIR DATA_DIR OUT_DIR\n";
    return 2;
  }
  const std::string binary = argv[1], requests = argv[2], data = argv[3], out = argv[4];

  std::string transcript;
  if (!Record(binary, ReadFile(requests + "/legacy_transcript.requests"), transcript) ||
      !WriteFile(out + "/legacy_transcript.txt", transcript)) {
    std::cerr << "legacy_transcript.txt not written\n";
    return 1;
  }

  std::string listing;
  if (!Record(binary, ReadFile(requests + "/tools_list.requests"), listing)) return 1;
  const nlohmann::ordered_json answer = FirstAnswer(listing);
  if (!answer.is_object() || !answer.contains("result")) {
    std::cerr << "tools/list got no result: " << listing;
    return 1;
  }
  const nlohmann::ordered_json layout = nlohmann::ordered_json::parse(
      ReadFile(data + "/tools_list.json"), nullptr, /*allow_exceptions=*/false);
  if (!WriteFile(out + "/tools_list.json", golden::PrintList(answer["result"], layout))) {
    std::cerr << "tools_list.json not written\n";
    return 1;
  }
  return 0;
}
