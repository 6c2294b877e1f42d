#pragma once

// The session the golden files are recorded in, shared by the command that
// writes them (tests/golden) and the tests that hold the server to them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_open_api.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace testsupport {

// A transcript line by line: "> " a request line as sent; "< " the one answer
// line it gets, absent for lines the server does not answer. A request
// starting ">\ " is written with C escapes (\xNN, \0, \r, \\) for bytes a
// text file cannot show. Any other line is a comment.
struct Exchange {
  int line_number = 0;
  std::string request;
  std::optional<std::string> answer;
};
std::string Unescape(const std::string& text);
// The request a transcript line holds; nullopt for answers and comments.
std::optional<std::string> RequestOf(const std::string& line);
std::vector<Exchange> ReadTranscript(const std::string& path);

// The open API as the golden files meet it, and the server binary started
// against it (its banner read), as a host would start it.
class GoldenWorld {
 public:
  explicit GoldenWorld(const std::string& binary);
  ServerProcess& server() { return *server_; }
  // The first line the server wrote.
  const std::optional<std::string>& banner() const { return banner_; }

 private:
  FakeOpenApi api_;
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::optional<std::string> banner_;
};

}  // namespace testsupport
