// The test fake of the open API as a process of its own, for clients written
// in other languages. Arguments come in threes, METHOD PATH BODY: a 200 reply
// with BODY for that route; a route given again queues its replies in turn
// (each request takes the next, the last stays). `--files DIR` first serves
// the files of DIR under /media/, as a storage host of media would. The token
// endpoint always hands out a valid token. Prints its base address as the
// first line on stdout and serves until its standard input ends, so a test
// that dies takes it along.
#include <ctime>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include "support/fake_open_api.hpp"

int main(int argc, char** argv) {
  int first = 1;
  std::string files;
  if (argc >= 3 && std::string(argv[1]) == "--files") {
    files = argv[2];
    first = 3;
  }
  if ((argc - first) % 3 != 0) {
    std::cerr << "usage: orvane-fake-open-api [--files DIR] [METHOD PATH BODY]...\n";
    return 2;
  }
  testsupport::FakeOpenApi api;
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
  std::cout << api.BaseUrl() << std::endl;
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  return 0;
}
