#include "common/log.hpp"

#include "common/quote.hpp"
#include "platform/platform.hpp"

namespace common {
namespace {

// A value is cut past this: a reply of many megabytes or a URL carrying a
// huge argument would otherwise fill the log, one line per failed call.
constexpr std::size_t kLoggedValueBytes = 4096;

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

bool NeedsQuotes(std::string_view value) {
  if (value.empty()) return true;
  for (unsigned char c : value) {
    if (c == ' ' || c == '"' || c == '=' || IsControl(c)) return true;
  }
  return false;
}

}  // namespace

std::string FormatLogLine(std::string_view message, const std::vector<LogField>& fields) {
  std::string line(message);
  for (const auto& [key, value] : fields) {
    line += ' ';
    line += key;
    line += '=';
    const std::string shown = Shortened(value, kLoggedValueBytes);
    line += NeedsQuotes(shown) ? Quote(shown) : shown;
  }
  return line;
}

void LogLine(std::string_view message, const std::vector<LogField>& fields) {
  platform::LogLine(FormatLogLine(message, fields));
}

}  // namespace common
