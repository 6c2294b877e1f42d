/*
 * Builds the text of progress reporting. One function takes a request's progress token out of its
 * _meta as written text, and the other puts that text into a notification line. Nothing is kept
 * between calls.
 */
#include "mcp/long_call.hpp"

#include <charconv>
#include <cmath>

#include "mcp/answer_line.hpp"
#include "mcp/json_text.hpp"

namespace mcp {
namespace {

// A number as the lists write theirs: 40, not 40.0; 40.25 as it is.
void AppendNumber(std::string& out, double value) {
  char text[32];
  const double whole = std::floor(value);
  // The 1e15 bound keeps the cast within long long. 40.0 equals its floor and is written as 40,
  // 40.25 goes through the double overload, and so does 2e15, although it is whole.
  auto [end, error] = whole == value && std::fabs(value) < 1e15
                          ? std::to_chars(text, text + sizeof text, static_cast<long long>(value))
                          : std::to_chars(text, text + sizeof text, value);
  if (error != std::errc()) {
    out += '0';
    return;
  }
  out.append(text, end);
}

}  // namespace

std::string ProgressTokenOf(const Json& meta) {
  if (!meta.is_object()) return {};
  auto token = meta.find("progressToken");
  if (token == meta.end()) return {};
  if (token->is_string() || token->is_number_integer()) return jsonrpc::IdText(*token);
  return {};
}

std::string ProgressLine(std::string_view token, double progress, double total,
                         std::string_view message) {
  std::string line = R"({"jsonrpc":"2.0","method":"notifications/progress","params":{)";
  line += R"("progressToken":)";
  // Goes in unescaped, so a text token must arrive with its quotes.
  line += token;
  line += R"(,"progress":)";
  AppendNumber(line, progress);
  if (total > 0) {
    line += R"(,"total":)";
    AppendNumber(line, total);
  }
  if (!message.empty()) {
    line += R"(,"message":)";
    jsonrpc::AppendJsonString(line, message);
  }
  line += "}}";
  return line;
}

}  // namespace mcp
