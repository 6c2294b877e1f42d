#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace server {

// Runs the program for the arguments after its name; returns the exit status.
// No arguments serves MCP on stdio exactly as a host expects; --version,
// --help and --check answer on stdout; anything else prints the usage on
// `err` and returns 2.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// RunCommandLine on the process's standard output and error.
int RunWithStandardStreams(const std::vector<std::string>& args);

}  // namespace server
