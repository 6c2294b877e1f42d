// Every room's link line names what it may use, yet all rooms share src/ as
// their include path, so a forbidden #include would build and link quietly.
// This test holds each #include of src/ against the room table of docs/development.md.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Room -> the rooms it may include besides itself and base/, the header-only
// vocabulary every room shares. "." is src/main.cpp.
const std::map<std::string, std::set<std::string>>& RoomTable() {
  static const std::map<std::string, std::set<std::string>> table = {
      {".", {"server"}},
      {"server", {"mcp", "tools", "middleware", "config", "platform"}},
      {"config", {"platform"}},
      {"mcp", {"platform", "context"}},
      {"middleware", {"mcp", "service", "config"}},
      {"tools", {"mcp", "service", "model", "config"}},
      {"service", {"common", "model", "config", "context", "platform"}},
      {"model", {}},
      {"common", {"platform"}},
      {"context", {}},
      {"platform", {}},
      {"base", {}},
  };
  return table;
}

// The room of a path relative to src/: its longest matching room folder.
std::string RoomOf(const std::string& relative) {
  std::string best = ".";
  for (const auto& [room, allowed] : RoomTable()) {
    if (room != "." && relative.rfind(room + "/", 0) == 0 && room.size() > best.size()) {
      best = room;
    }
  }
  return best;
}

struct Include {
  std::string file;    // relative to src/
  std::string target;  // as written between the quotes
};

std::vector<Include> ProjectIncludes(const fs::path& src) {
  static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".hpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, quoted)) {
        found.push_back({fs::relative(entry.path(), src).generic_string(), m[1]});
      }
    }
  }
  return found;
}

TEST(Rooms, EveryIncludeCrossesOnlyAllowedBorders) {
  const fs::path src = fs::path(ORVANE_SOURCE_DIR) / "src";
  const std::vector<Include> includes = ProjectIncludes(src);
  ASSERT_GT(includes.size(), 50u) << "no sources found under " << src;
  for (const Include& inc : includes) {
    EXPECT_TRUE(fs::exists(src / inc.target))
        << inc.file << " includes " << inc.target << ", which is not a path under src/";
    const std::string from = RoomOf(inc.file);
    const std::string to = RoomOf(inc.target);
    if (from == to || to == "base") continue;
    EXPECT_TRUE(RoomTable().at(from).count(to))
        << inc.file << " (room " << from << ") includes " << inc.target << " (room " << to << ")";
  }
}

// Environment and system headers differ by OS; a room that reached them
// directly would build on one OS and drift on the other.
TEST(Rooms, OnlyThePlatformRoomTouchesTheOperatingSystem) {
  static const std::regex os_access(
      R"re(\b(getenv|_wgetenv|secure_getenv|setenv|putenv)\s*\(|#\s*include\s*<(unistd|windows|fcntl|io|direct|sys/[a-z_]+)\.h>)re");
  const fs::path src = fs::path(ORVANE_SOURCE_DIR) / "src";
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), src).generic_string();
    if (RoomOf(relative) == "platform") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      EXPECT_FALSE(std::regex_search(line, os_access))
          << relative << ":" << number << " reaches the OS past the platform room: " << line;
    }
  }
  EXPECT_GT(files, 50u);
}

// The checker itself: a file in a room folder belongs to the innermost room.
TEST(Rooms, FilesBelongToTheInnermostRoomFolder) {
  EXPECT_EQ(RoomOf("main.cpp"), ".");
  EXPECT_EQ(RoomOf("server/bootstrap.cpp"), "server");
  EXPECT_EQ(RoomOf("config/config.hpp"), "config");
  EXPECT_EQ(RoomOf("common/http/request.hpp"), "common");
  EXPECT_EQ(RoomOf("mcp/server.hpp"), "mcp");
}

}  // namespace
