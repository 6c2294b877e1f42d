// Every room's link line names what it may use, yet all rooms share src/ as
// their include path, so a forbidden #include would build and link quietly.
// This test holds each #include of src/ against the room table the build
// records (CMakeLists.txt, orvane_room).
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using RoomMap = std::map<std::string, std::set<std::string>>;

// Room -> the rooms it may include besides itself and base/, the vocabulary
// every room shares; "." is src/main.cpp. The build records it where it
// declares the rooms, one line each: "room: other other".
const RoomMap& RoomTable() {
  static const RoomMap table = [] {
    RoomMap rooms;
    std::ifstream in(ORVANE_ROOM_TABLE);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string room;
      std::getline(words, room, ':');
      std::set<std::string>& allowed = rooms[room];
      for (std::string other; words >> other;) allowed.insert(other);
    }
    return rooms;
  }();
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

// A folder of src/ that the build does not know as a room would escape the
// table; a recorded room without its folder is a stale record.
TEST(Rooms, TheRecordedRoomsAreTheFoldersOfSrc) {
  const fs::path src = fs::path(ORVANE_SOURCE_DIR) / "src";
  std::set<std::string> folders{"."};
  for (const auto& entry : fs::directory_iterator(src)) {
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  }
  std::set<std::string> recorded;
  for (const auto& [room, allowed] : RoomTable()) {
    recorded.insert(room);
    for (const std::string& other : allowed) {
      EXPECT_TRUE(RoomTable().count(other)) << room << " may include " << other << ", no room";
    }
  }
  EXPECT_EQ(recorded, folders) << "rooms recorded in " << ORVANE_ROOM_TABLE;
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
