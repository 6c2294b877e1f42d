#pragma once

#include <array>
#include <string>
#include <string_view>

namespace mcp {

// The levels of RFC 5424 as MCP names them, least severe first: what
// logging/setLevel and a modern request's log level may name.
inline constexpr std::array<std::string_view, 8> kLoggingLevels = {
    "debug", "info", "notice", "warning", "error", "critical", "alert", "emergency"};

bool IsLoggingLevel(std::string_view level);
// "debug, info, …, emergency", for the texts that list them.
std::string LoggingLevelList();

}  // namespace mcp
