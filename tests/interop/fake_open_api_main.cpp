// The test fake of the open API as a process of its own, for clients written
// in other languages. Arguments come in threes, METHOD PATH BODY: a 200 reply
// with BODY for that route. The token endpoint always hands out a valid
// token. Prints its base address as the first line on stdout and serves until
// its standard input ends, so a test that dies takes it along.
#include <ctime>
#include <iostream>
#include <string>

#include "support/fake_open_api.hpp"

int main(int argc, char** argv) {
  if (argc % 3 != 1) {
    std::cerr << "usage: orvane-fake-open-api [METHOD PATH BODY]...\n";
    return 2;
  }
  testsupport::FakeOpenApi api;
  api.ReplyToken("interop-access-token", static_cast<long long>(std::time(nullptr)) + 7200);
  for (int i = 1; i + 2 < argc; i += 3)
    api.Reply(argv[i], argv[i + 1], testsupport::Answer(argv[i + 2]));
  std::cout << api.BaseUrl() << std::endl;
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  return 0;
}
