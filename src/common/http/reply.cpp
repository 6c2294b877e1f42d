#include "common/http/reply.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <new>

#include "base/ascii.hpp"
#include "common/http/headers.hpp"
#include "common/http/redirect.hpp"

namespace common::http {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void StartReply(ReplyReceiver& reply, std::string_view status_line) {
  reply.status = 0;
  reply.headers_done = false;
  reply.content_encoding.reset();
  reply.location.reset();
  reply.content_length.reset();
  size_t space = status_line.find(' ');
  if (space == std::string_view::npos) return;
  for (char c : status_line.substr(space + 1, 3)) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) break;
    reply.status = reply.status * 10 + (c - '0');
  }
}

// The body length the reply announces; a number too large to hold reads as
// the largest one. Nothing when there is no body to announce, or when the
// length does not parse, which is libcurl's to judge.
std::optional<unsigned long long> AnnouncedLength(const ReplyReceiver& reply) {
  if (!reply.expects_body || reply.redirect || !reply.content_length) return std::nullopt;
  const std::string& text = *reply.content_length;
  unsigned long long length = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error == std::errc::result_out_of_range) return ~0ULL;
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return length;
}

// False when the reply is refused before its body is read.
bool EndHeaders(ReplyReceiver& reply) {
  if (reply.status >= 100 && reply.status < 200) return true;  // interim; the real one follows
  reply.headers_done = true;
  reply.redirect = IsFollowedRedirect(reply.status) && reply.location.has_value();
  reply.decode = false;
  if (!reply.redirect && reply.expects_body && reply.content_encoding) {
    base::Result<bool> brotli = BrotliCoded(*reply.content_encoding);
    if (!brotli) {
      reply.receiving = base::Fail(brotli.error());
      return false;
    }
    reply.decode = brotli.value();
  }
  const std::optional<unsigned long long> length = AnnouncedLength(reply);
  if (length && *length > reply.max_body) {
    reply.too_large = true;
    return false;
  }
  // Room for the whole body at once: no regrowing and copying as pieces arrive.
  if (length && !reply.decode) reply.body.Expect(static_cast<std::size_t>(*length));
  return true;
}

class BodyOutput : public BrotliDecoder::Output {
 public:
  explicit BodyOutput(BodyBuffer& body) : body_(body) {}
  [[nodiscard]] std::size_t size() const override { return body_.size(); }
  void Append(std::string_view bytes) override { body_.Append(bytes); }

 private:
  BodyBuffer& body_;
};

std::size_t TooLarge(ReplyReceiver& reply) {
  reply.too_large = true;
  // Nothing of an oversized reply is handed on, so its memory goes at once.
  reply.body.Clear();
  return CURL_WRITEFUNC_ERROR;
}

std::size_t ReadHeaderLine(ReplyReceiver& reply, char* data, std::size_t length) {
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    StartReply(reply, line);
  } else if (reply.headers_done) {
    // Trailer fields after a chunked body: not part of the reply's headers.
  } else if (line.empty()) {
    if (!EndHeaders(reply)) return 0;
  } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view name = line.substr(0, colon);
    std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (base::EqualsIgnoringAsciiCase(name, "Content-Encoding")) {
      // Repeated lines are one list (RFC 9110 5.3).
      if (reply.content_encoding) {
        *reply.content_encoding += ", ";
        *reply.content_encoding += value;
      } else {
        reply.content_encoding.emplace(value);
      }
    } else if (base::EqualsIgnoringAsciiCase(name, "Location") && !reply.location) {
      reply.location.emplace(value);
    } else if (base::EqualsIgnoringAsciiCase(name, "Content-Length") && !reply.content_length) {
      reply.content_length.emplace(value);
    }
  }
  return length;
}

std::size_t ReadBodyPiece(ReplyReceiver& reply, char* data, std::size_t length) {
  if (reply.redirect) return length;
  if (!reply.decode) {
    if (length > reply.max_body - std::min(reply.max_body, reply.body.size())) {
      return TooLarge(reply);
    }
    reply.body.Append({data, length});
    return length;
  }
  reply.decoder_fed = true;
  BodyOutput output(reply.body);
  const BrotliDecoder::Outcome decoded =
      reply.decoder.Decode({data, length}, output, reply.max_body);
  if (decoded) return length;
  if (decoded.error().too_large) return TooLarge(reply);
  reply.receiving = base::Fail(decoded.error().text);
  return CURL_WRITEFUNC_ERROR;
}

// An exception must not unwind through libcurl's C frames: it would leave the
// transfer, and the handle with it, in a state nobody knows. The fault ends
// the transfer instead and is reported as its error.
template <typename Step>
std::size_t Guarded(ReplyReceiver& reply, Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    reply.receiving = base::Fail("out of memory while receiving the reply");
  } catch (const std::exception& e) {
    reply.receiving = base::Fail(std::string("fault while receiving the reply: ") + e.what());
  } catch (...) {
    reply.receiving = base::Fail("fault while receiving the reply");
  }
  reply.body.Clear();
  return 0;
}

// A coding name as an error text quotes it: a hostile one stays short.
std::string Quoted(std::string_view name) {
  constexpr std::size_t kMost = 40;
  std::string quoted(1, '"');
  quoted.append(name.substr(0, kMost));
  quoted += '"';
  if (name.size() > kMost) quoted += "...";
  return quoted;
}

}  // namespace

base::Result<bool> BrotliCoded(std::string_view codings) {
  int brotli = 0;
  while (!codings.empty()) {
    const std::size_t comma = codings.find(',');
    const std::string_view coding = TrimBlanks(codings.substr(0, comma));
    codings.remove_prefix(comma == std::string_view::npos ? codings.size() : comma + 1);
    if (coding.empty() || base::EqualsIgnoringAsciiCase(coding, "identity")) continue;
    if (!IsToken(coding)) return base::Fail("reply Content-Encoding malformed");
    if (!base::EqualsIgnoringAsciiCase(coding, "br")) {
      return base::Fail("reply Content-Encoding " + Quoted(coding) + " is not decoded here");
    }
    ++brotli;
  }
  if (brotli > 1) {
    return base::Fail("reply Content-Encoding \"br\" applied " + std::to_string(brotli) +
                      " times; it is decoded once here");
  }
  return brotli == 1;
}

base::Status ReplyReceiver::BodyUsable() const {
  if (decode && decoder_fed && !decoder.Finished()) {
    return base::Fail("unexpected end of Brotli stream");
  }
  return base::Ok{};
}

std::size_t OnReplyHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& reply = *static_cast<ReplyReceiver*>(user);
  return Guarded(reply, [&] { return ReadHeaderLine(reply, data, size * count); });
}

std::size_t OnReplyBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& reply = *static_cast<ReplyReceiver*>(user);
  return Guarded(reply, [&] { return ReadBodyPiece(reply, data, size * count); });
}

}  // namespace common::http
