// The test fake of the open API as a process of its own, for clients written
// in other languages. Arguments come in threes, METHOD PATH BODY: a 200 reply
// with BODY for that route; a route given again queues its replies in turn
// (each request takes the next, the last stays). Options before them:
// --https serves HTTPS instead of HTTP; --files DIR serves the files of DIR
// under /media/, as a storage host of media would. The token endpoint always
// hands out a valid token. Prints its base address as the first line on
// stdout (with --https then the path of its CA's PEM file as the second) and
// serves until its standard input ends, so a test that dies takes it along.
#include <ctime>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include "support/fake_open_api.hpp"

int main(int argc, char** argv) {
  bool https = false;
  std::string files;
  int first = 1;
  for (;;) {
    const std::string option = first < argc ? argv[first] : "";
    if (option == "--https") {
      https = true;
      first += 1;
    } else if (option == "--files" && first + 1 < argc) {
      files = argv[first + 1];
      first += 2;
    } else {
      break;
    }
  }
  if ((argc - first) % 3 != 0) {
    std::cerr << "usage: orvane-fake-open-api [--https] [--files DIR] [METHOD PATH BODY]...\n";
    return 2;
  }
  using Scheme = testsupport::FakeOpenApi::Scheme;
  testsupport::FakeOpenApi api(https ? Scheme::kHttps : Scheme::kHttp);
  api.ReplyToken("interop-access-token", static_cast<long long>(std::time(nullptr)) + 7200);
  if (!files.empty()) api.ServeFiles("/media", files);
  std::map<std::pair<std::string, std::string>, int> times;
  for (int i = first; i + 2 < argc; i += 3) ++times[{argv[i], argv[i + 1]}];
  for (int i = first; i + 2 < argc; i += 3) {
    if (times[{argv[i], argv[i + 1]}] > 1) {
      api.ReplyInTurn(argv[i], argv[i + 1], testsupport::Answer(argv[i + 2]));
    } else {
      api.Reply(argv[i], argv[i + 1], testsupport::Answer(argv[i + 2]));
    }
  }
  std::cout << api.BaseUrl() << "\n";
  if (https) std::cout << api.CaFile() << "\n";
  std::cout << std::flush;
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  return 0;
}
