/*
 * Hands the arguments after the program name to the server.
 */
#include "server/cli.hpp"

int main(int argc, char** argv) {
  return server::RunWithStandardStreams({argv + 1, argv + argc});
}
