/*
 * Gives tests scratch directories, raw file access and a switched working directory; a
 * WorkingDirScope declared after its TempDir is destroyed first, so the process leaves the
 * directory before its removal.
 */
#include "support/temp_dir.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "support/portable.hpp"

namespace testsupport {

TempDir::TempDir() : path_(MakeTempDir("orvane-test-")) {}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string file = path_ + "/" + name;
  // The unnamed stream flushes and closes as this statement ends, before the caller gets the path.
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

WorkingDirScope::WorkingDirScope(const std::string& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

WorkingDirScope::~WorkingDirScope() {
  // With an error code passed, a failed change back does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace testsupport
