/*
 * Collects one reply from libcurl's header and body callbacks into a ReplyReceiver. A status line
 * resets the header state, header lines fill it, and the blank line ending the final header
 * section fixes whether the body is skipped, decoded or stored as is. Body pieces depend on those
 * choices, and BodyFault is meaningful only once the transfer has ended.
 */
#include "common/http_reply.hpp"

#include <curl/curl.h>

#include <cctype>

#include "base/ascii.hpp"
#include "common/http_redirect.hpp"

namespace common::http {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Runs for each status line, so fields of an interim reply such as 103 don't leak into the final
// one.
void StartReply(ReplyReceiver& reply, std::string_view status_line) {
  reply.status = 0;
  reply.headers_done = false;
  reply.content_encoding.reset();
  reply.location.reset();
  size_t space = status_line.find(' ');
  if (space == std::string_view::npos) return;
  // Reads at most three digits: "HTTP/2 200" builds 2, 20, 200. Without a digit the status stays
  // 0.
  for (char c : status_line.substr(space + 1, 3)) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) break;
    reply.status = reply.status * 10 + (c - '0');
  }
}

void EndHeaders(ReplyReceiver& reply) {
  if (reply.status >= 100 && reply.status < 200) return;  // an interim reply; the real one follows
  reply.headers_done = true;
  // Without a Location there is nowhere to go, so such a reply keeps its body like an ordinary
  // one.
  reply.redirect = IsFollowedRedirect(reply.status) && reply.location.has_value();
  reply.decode = !reply.redirect && reply.content_encoding == "br";
}

}  // namespace

std::optional<std::string> ReplyReceiver::BodyFault() const {
  // If no piece ever reached the decoder there is no stream to be cut short, so a bodiless reply
  // marked "br" is no fault.
  if (decode && decoder_fed && !decoder.Finished()) return "unexpected end of Brotli stream";
  return std::nullopt;
}

std::size_t OnReplyHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& reply = *static_cast<ReplyReceiver*>(user);
  const std::size_t length = size * count;
  // libcurl's header data has no terminating zero, so the length must bound the view.
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    StartReply(reply, line);
  } else if (reply.headers_done) {
    // Trailer fields after a chunked body: not part of the reply's headers.
  } else if (line.empty()) {
    EndHeaders(reply);
  } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view name = line.substr(0, colon);
    // Copied because libcurl's buffer is only valid during the callback.
    std::string value(TrimBlanks(line.substr(colon + 1)));
    // The first occurrence of a repeated field wins.
    if (base::EqualsIgnoringAsciiCase(name, "Content-Encoding") && !reply.content_encoding) {
      reply.content_encoding = value;
    } else if (base::EqualsIgnoringAsciiCase(name, "Location") && !reply.location) {
      reply.location = value;
    }
  }
  return length;
}

std::size_t OnReplyBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& reply = *static_cast<ReplyReceiver*>(user);
  const std::size_t length = size * count;
  // Claiming the whole piece as consumed lets the transfer finish normally; a different count
  // would make libcurl abort it.
  if (reply.redirect) return length;
  if (!reply.decode) {
    reply.body.append(data, length);
    return length;
  }
  reply.decoder_fed = true;
  return reply.decoder.Decode({data, length}, reply.body) ? length : CURL_WRITEFUNC_ERROR;
}

}  // namespace common::http
