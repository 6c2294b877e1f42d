// The upload tool's path rules against a fixed tree of files, folders, links
// in and out, a loop, a FIFO and a prefix sibling: whatever path comes, a
// file admitted must be a regular file within the size cap whose every link
// resolved lands inside an upload folder, compared component by component
// by the standard library rather than by the server's own text test; and a
// refusal must name a rule that the tree confirms (a name that does not
// resolve is "missing" only where its nearest resolving folder is inside).

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/upload_file.hpp"

namespace {

namespace fs = std::filesystem;

struct Tree {
  std::string base;
  platform::UploadLimits limits;
};

void Write(const fs::path& path, std::size_t size) {
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

Tree MakeTree() {
  char name[] = "/tmp/orvane-fuzz-upload-XXXXXX";
  const char* made = ::mkdtemp(name);
  if (made == nullptr) std::abort();
  const fs::path t = fs::canonical(made);
  fs::create_directories(t / "up" / "sub");
  fs::create_directories(t / "up-evil");
  fs::create_directories(t / "up2");
  Write(t / "up" / "a.mp4", 10);
  Write(t / "up" / "big.bin", 200);
  Write(t / "up" / "sub" / "b.mp4", 20);
  Write(t / "up-evil" / "e.mp4", 5);
  Write(t / "up2" / "c.mp4", 7);
  Write(t / "outside.mp4", 9);
  fs::create_symlink(t / "outside.mp4", t / "up" / "link-out");
  fs::create_symlink("sub/b.mp4", t / "up" / "link-in");
  fs::create_symlink(t / "up" / "sub", t / "up" / "dirlink");
  fs::create_symlink(t, t / "up" / "dirlink-out");
  fs::create_symlink("loop", t / "up" / "loop");
  fs::create_symlink(t / "up" / "a.mp4", t / "in-link");
  ::mkfifo((t / "up" / "pipe").c_str(), 0600);
  ::setenv("HOME", t.c_str(), 1);
  // The tree goes with the process, however many runs it served.
  static const std::string made_here = t.string();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(made_here, ignored);
  });
  return {t.string(), {{(t / "up").string(), (t / "up2").string()}, 100}};
}

const Tree& TheTree() {
  static const Tree tree = MakeTree();
  return tree;
}

// Component by component: `inner` equals `outer` or lies below it.
bool Within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// What the path names, as the rules describe it.
std::string Expanded(const std::string& given, const Tree& tree) {
  if (given.rfind("~/", 0) == 0 || given == "~") return tree.base + given.substr(1);
  if (!given.empty() && given[0] == '/') return given;
  return tree.limits.roots.front() + "/" + given;
}

// Where a name that does not resolve would lie: its nearest ancestor that does.
bool AncestorWithin(fs::path path, const Tree& tree) {
  while (path.has_relative_path()) {
    path = path.parent_path();
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error) continue;
    for (const std::string& root : tree.limits.roots) {
      if (Within(real, fs::canonical(root))) return true;
    }
    return false;
  }
  return false;
}

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)TheTree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  const Tree& tree = TheTree();
  const std::string given(reinterpret_cast<const char*>(data), size);
  auto opened = platform::OpenUploadFile(given, tree.limits);
  if (given.empty() || given.find('\0') != std::string::npos ||
      (given[0] == '~' && given.size() > 1 && given[1] != '/')) {
    Check(!opened);
    return 0;
  }
  std::error_code error;
  const fs::path real = fs::canonical(Expanded(given, tree), error);
  bool inside = false;
  for (const std::string& root : tree.limits.roots) {
    inside = inside || (!error && Within(real, fs::canonical(root)));
  }
  if (opened) {
    const platform::UploadFile& file = opened.value();
    Check(!error && file.path() == real.string());
    Check(inside);
    Check(fs::is_regular_file(real) && fs::file_size(real) <= tree.limits.max_bytes);
    Check(file.size() == fs::file_size(real));
    return 0;
  }
  switch (opened.error().rule) {
    case platform::UploadRule::kOutside:
      Check(error ? !AncestorWithin(Expanded(given, tree), tree) : !inside);
      break;
    case platform::UploadRule::kNotRegular:
      Check(!error && inside && !fs::is_regular_file(real));
      break;
    case platform::UploadRule::kTooLarge:
      Check(!error && inside && fs::file_size(real) > tree.limits.max_bytes);
      break;
    case platform::UploadRule::kMissing:
    case platform::UploadRule::kUnreadable:
      Check(error && AncestorWithin(Expanded(given, tree), tree));
      break;
    default:
      Check(false);
  }
  return 0;
}
