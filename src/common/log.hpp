#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

using LogField = std::pair<std::string, std::string>;

// Writes "<date time> <message> key=value …" as one line on standard error.
// A value holding a blank, a quote, a control character or nothing is quoted
// with escapes, so one failure is always one line. A value past 4096 bytes is
// cut, with a marker of how much was left out.
void LogLine(std::string_view message, const std::vector<LogField>& fields);

// The text LogLine writes after the date prefix, without the line feed.
std::string FormatLogLine(std::string_view message, const std::vector<LogField>& fields);

}  // namespace common
