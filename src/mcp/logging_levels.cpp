/*
 * Both functions walk kLoggingLevels, so the names accepted and the names listed stay the same.
 */
#include "mcp/logging_levels.hpp"

#include <algorithm>

namespace mcp {

bool IsLoggingLevel(std::string_view level) {
  // Exact, case-sensitive match: "Debug" gives false.
  return std::find(kLoggingLevels.begin(), kLoggingLevels.end(), level) != kLoggingLevels.end();
}

std::string LoggingLevelList() {
  std::string list;
  for (std::string_view level : kLoggingLevels) {
    if (!list.empty()) list += ", ";
    list += level;
  }
  return list;
}

}  // namespace mcp
