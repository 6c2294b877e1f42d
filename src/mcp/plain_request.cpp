#include "mcp/plain_request.hpp"

#include <array>

#include "base/json_read.hpp"

namespace mcp::jsonrpc {
namespace {

// The bytes a plain text holds: printable ASCII but the quote and the
// backslash. One look-up a byte, as every text of a request passes here.
constexpr std::array<bool, 256> kPlainByte = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c <= 0x7E; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

// A text of printable ASCII without escapes at line[at], which must be its
// opening quote; on success `at` is just past the closing quote.
std::optional<std::string_view> PlainText(std::string_view line, size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  const size_t start = at + 1;
  size_t end = start;
  while (end < line.size() && kPlainByte[static_cast<unsigned char>(line[end])]) ++end;
  if (end >= line.size() || line[end] != '"') return std::nullopt;
  at = end + 1;
  return line.substr(start, end - start);
}

// An id written as the parser would write it back: a text as above, or a
// whole number without sign or leading zero that fits any integer type.
std::optional<std::string_view> PlainId(std::string_view line, size_t& at) {
  const size_t start = at;
  if (at < line.size() && line[at] == '"') {
    if (!PlainText(line, at)) return std::nullopt;
    return line.substr(start, at - start);
  }
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  const size_t digits = at - start;
  if (digits == 0 || digits > 18 || (digits > 1 && line[start] == '0')) return std::nullopt;
  return line.substr(start, digits);
}

}  // namespace

namespace {

// The members of a plain object, from just past its '{' to just past its
// '}': each a plain-text name, ':' and a value that `on_member` reads from
// line[at] on, moving `at` past it. False when any member or `on_member` fails.
template <typename OnMember>
bool ReadPlainMembers(std::string_view line, size_t& at, OnMember on_member) {
  for (;;) {
    const std::optional<std::string_view> key = PlainText(line, at);
    if (!key || at >= line.size() || line[at] != ':') return false;
    ++at;
    if (!on_member(*key)) return false;
    if (at >= line.size()) return false;
    const char next = line[at++];
    if (next == '}') return true;
    if (next != ',') return false;
  }
}

// The object at line[at], read by the quick reader; `at` ends just past it.
std::optional<Json> PlainObject(std::string_view line, size_t& at) {
  if (at >= line.size() || line[at] != '{') return std::nullopt;
  size_t length = 0;
  std::optional<Json> object = base::ReadJsonQuickPrefix(line.substr(at), length);
  if (object) at += length;
  return object;
}

// Params at line[at]: "{}", or members "name" (plain text) and "arguments"
// (an object), each at most once.
bool ReadPlainParams(std::string_view line, size_t& at, PlainRequest& request) {
  if (line.substr(at, 2) == "{}") {
    at += 2;
    return true;
  }
  if (at >= line.size() || line[at] != '{') return false;
  ++at;
  const bool read = ReadPlainMembers(line, at, [&](std::string_view key) {
    if (key == "name" && !request.named) {
      const std::optional<std::string_view> name = PlainText(line, at);
      request.named = name.has_value();
      request.name = name.value_or("");
      return request.named;
    }
    if (key == "arguments" && !request.arguments) {
      request.arguments = PlainObject(line, at);
      return request.arguments.has_value();
    }
    if (key == "_meta" && !request.meta) {
      request.meta = PlainObject(line, at);
      return request.meta.has_value();
    }
    return false;
  });
  // Arguments without a name are left to the general reader, whose answer
  // names the missing tool.
  return read && (request.named || !request.arguments);
}

}  // namespace

std::optional<PlainRequest> ReadPlainRequest(std::string_view line) {
  if (line.size() < 2 || line.front() != '{') return std::nullopt;
  PlainRequest request;
  bool seen_version = false, seen_id = false, seen_method = false, seen_params = false;
  size_t at = 1;
  const bool read = ReadPlainMembers(line, at, [&](std::string_view key) {
    if (key == "jsonrpc" && !seen_version) {
      seen_version = true;
      return PlainText(line, at) == "2.0";
    }
    if (key == "id" && !seen_id) {
      seen_id = true;
      const std::optional<std::string_view> id = PlainId(line, at);
      request.id_text = id.value_or("");
      return id.has_value();
    }
    if (key == "method" && !seen_method) {
      seen_method = true;
      const std::optional<std::string_view> method = PlainText(line, at);
      request.method = method.value_or("");
      return method.has_value();
    }
    if (key == "params" && !seen_params) {
      seen_params = true;
      return ReadPlainParams(line, at, request);
    }
    return false;
  });
  if (!read || at != line.size() || !seen_version || !seen_id || !seen_method) {
    return std::nullopt;
  }
  return request;
}

}  // namespace mcp::jsonrpc
