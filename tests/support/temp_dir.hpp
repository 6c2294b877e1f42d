#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the value goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Empty when no directory could be made.
  [[nodiscard]] const std::string& path() const { return path_; }
  // Writes `bytes` to the file `name` in the directory; its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// The whole file's bytes; "" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Replaces the file's content with `bytes`, creating it when missing.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Makes `dir` the working directory until the value goes, for code that
// reads or writes beside it (config.toml, a token cache with SOURCE_DIR
// empty), so that nothing lands in the test's own directory.
class WorkingDirScope {
 public:
  explicit WorkingDirScope(const std::string& dir);
  ~WorkingDirScope();
  WorkingDirScope(const WorkingDirScope&) = delete;
  WorkingDirScope& operator=(const WorkingDirScope&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace testsupport
