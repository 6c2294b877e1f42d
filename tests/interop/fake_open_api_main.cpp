// The test fake of the open API as a process of its own, for clients written
// in other languages. Arguments come in threes, METHOD PATH BODY: a 200 reply
// with BODY for that route; a first argument --https serves HTTPS instead of
// HTTP. The token endpoint always hands out a valid token. Prints its base
// address as the first line on stdout (with --https then the path of its CA's
// PEM file as the second) and serves until its standard input ends, so a test
// that dies takes it along.
#include <ctime>
#include <iostream>
#include <string>

#include "support/fake_open_api.hpp"

int main(int argc, char** argv) {
  const bool https = argc > 1 && std::string(argv[1]) == "--https";
  const int first = https ? 2 : 1;
  if ((argc - first) % 3 != 0) {
    std::cerr << "usage: orvane-fake-open-api [--https] [METHOD PATH BODY]...\n";
    return 2;
  }
  using Scheme = testsupport::FakeOpenApi::Scheme;
  testsupport::FakeOpenApi api(https ? Scheme::kHttps : Scheme::kHttp);
  api.ReplyToken("interop-access-token", static_cast<long long>(std::time(nullptr)) + 7200);
  for (int i = first; i + 2 < argc; i += 3)
    api.Reply(argv[i], argv[i + 1], testsupport::Answer(argv[i + 2]));
  std::cout << api.BaseUrl() << "\n";
  if (https) std::cout << api.CaFile() << "\n";
  std::cout << std::flush;
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  return 0;
}
