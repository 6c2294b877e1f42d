#include <iostream>

#include "server/cli.hpp"

int main(int argc, char** argv) {
  return server::RunCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
}
