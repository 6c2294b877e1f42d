// A reply's header lines and body through the callbacks libcurl hands them
// to, as one hop receives them: the body never passes the limit, a body
// taken as it is arrives byte for byte, a decoded one as the decoder gives
// it, a redirect's not at all, and a refusal's text quotes nothing but a
// coding name.
//
// Input: byte 0 and 1 pick the limit, byte 2 seeds the body's piece sizes;
// then header lines, each ending in '\n', up to an empty one; the rest is
// the body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/http/brotli_decoder.hpp"
#include "common/http/reply.hpp"

namespace {

using common::http::ReplyReceiver;

void Require(bool condition) {
  if (!condition) std::abort();
}

// libcurl hands each line over with its CR LF, in a buffer of its own.
bool Header(ReplyReceiver& reply, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  return common::http::OnReplyHeader(bytes.data(), 1, bytes.size(), &reply) == bytes.size();
}

bool Printable(std::string_view text) {
  for (char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t limit = 1 + ((std::size_t{data[0]} << 8) | data[1]);
  std::uint32_t seed = data[2];
  std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);

  ReplyReceiver reply;
  reply.max_body = limit;
  bool going = Header(reply, "HTTP/1.1 200 OK");
  while (going) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    going = Header(reply, line);
    if (line.empty() || end == std::string_view::npos) break;
  }
  if (!going) {
    // Refused at its headers: too large, or a coding named in printable text.
    Require(reply.too_large || !reply.receiving);
    if (!reply.receiving) Require(Printable(reply.receiving.error()));
    return 0;
  }
  if (!reply.headers_done) return 0;

  const std::string_view body = rest;
  while (!rest.empty() && going) {
    seed = seed * 1103515245u + 12345u;
    const std::string_view piece = rest.substr(0, 1 + (seed >> 8) % 257);
    rest.remove_prefix(piece.size());
    std::string bytes(piece);
    going = common::http::OnReplyBody(bytes.data(), 1, bytes.size(), &reply) == bytes.size();
    Require(reply.body.size() <= limit);
  }
  if (!going || !reply.BodyUsable()) return 0;
  // A redirect's body is thrown away: the next hop's is the reply.
  std::string expected(reply.redirect ? std::string_view() : body);
  if (reply.decode && !reply.redirect) {
    common::http::BrotliDecoder whole;
    expected.clear();
    Require(static_cast<bool>(whole.Decode(body, expected, limit)));
  }
  Require(reply.body.Take() == expected);
  return 0;
}
