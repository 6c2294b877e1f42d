#include "mcp/answer_line.hpp"

#include "mcp/json_text.hpp"

namespace mcp::jsonrpc {
namespace {

// The answer's fixed head up to the id; the id is written as it was read.
// `room` leaves space for the rest and the line feed the writer adds.
void LineHead(std::string& line, std::string_view id_text, size_t room) {
  constexpr std::string_view kHead = R"({"jsonrpc":"2.0","id":)";
  // The views passed in must not point into `line`, which is overwritten before they are copied.
  line.clear();
  line.reserve(kHead.size() + id_text.size() + room);
  line += kHead;
  line += id_text;
}

}  // namespace

void WriteResultLine(std::string& line, std::string_view id_text, std::string_view result,
                     std::string_view tail) {
  // 14 covers the 10 bytes of the result key, a comma, the last brace and the line feed.
  LineHead(line, id_text, result.size() + tail.size() + 14);
  line += R"(,"result":)";
  if (tail.empty()) {
    line += result;
  } else {
    // A tail needs `result` to be an object ending in its brace: {"a":1} with "b":2 gives
    // {"a":1,"b":2}, while {} leaves one byte and gets no comma.
    result.remove_suffix(1);  // the object's closing brace
    line += result;
    if (result.size() > 1) line += ',';
    line += tail;
    line += '}';
  }
  line += '}';
}

void WriteErrorLine(std::string& line, std::string_view id_text, int code, std::string_view message,
                    std::string_view data) {
  LineHead(line, id_text, message.size() + data.size() + 56);
  line += R"(,"error":{"code":)";
  line += std::to_string(code);
  line += R"(,"message":)";
  AppendJsonString(line, message);
  if (!data.empty()) {
    line += R"(,"data":)";
    line += data;
  }
  line += "}}";
}

std::string ResultLine(std::string_view id_text, std::string_view result, std::string_view tail) {
  std::string line;
  WriteResultLine(line, id_text, result, tail);
  return line;
}

std::string ErrorLine(std::string_view id_text, int code, std::string_view message,
                      std::string_view data) {
  std::string line;
  WriteErrorLine(line, id_text, code, message, data);
  return line;
}

std::string IdText(const Json& id) {
  // Invalid UTF-8 in an id is replaced, where the default handler would throw.
  return id.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace mcp::jsonrpc
