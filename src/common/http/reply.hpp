#pragma once

// Where the bytes of a reply arrive: libcurl hands each header line and each
// piece of the body to the callbacks here, and nowhere else.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "common/http/body_buffer.hpp"
#include "common/http/brotli_decoder.hpp"

namespace common::http {

// What one hop learns about its reply while it is received.
struct ReplyReceiver {
  long status = 0;
  bool headers_done = false;                    // the final (non-1xx) reply's header section ended
  std::optional<std::string> content_encoding;  // every such line, joined by ", "
  std::optional<std::string> location;
  std::optional<std::string> content_length;
  bool redirect = false;  // the body is a redirect's and is thrown away
  bool decode = false;    // the body is Brotli and is decoded as it arrives
  bool decoder_fed = false;
  bool expects_body = true;  // false for HEAD, whose Content-Length describes no body here
  std::size_t max_body = 0;  // the most body bytes (decoded) the caller takes
  bool too_large = false;    // the reply passed `max_body`; its body was dropped
  // How the callbacks fared: a failure is one libcurl knows nothing of
  // (memory ran out, a malformed Brotli body); the transfer was ended. The
  // body is dropped, except what a malformed one decoded to before its fault.
  base::Status receiving = base::Ok{};
  BrotliDecoder decoder;
  BodyBuffer body;

  // After the transfer ended without a libcurl error: whether the body is
  // usable, or why not.
  [[nodiscard]] base::Status BodyUsable() const;
};

// What a reply's Content-Encoding list asks of this client (RFC 9110 8.4):
// true to decode the body as Brotli, false to take it as it is. Names in any
// letter case, empty elements and "identity" skipped. A coding this client
// does not decode, Brotli applied more than once, or an element that is no
// coding name: the reason, naming it.
base::Result<bool> BrotliCoded(std::string_view codings);

// CURLOPT_HEADERFUNCTION and CURLOPT_WRITEFUNCTION; `user` is the ReplyReceiver.
// No exception leaves them: a fault is kept in `receiving` and ends the transfer.
std::size_t OnReplyHeader(char* data, std::size_t size, std::size_t count, void* user);
std::size_t OnReplyBody(char* data, std::size_t size, std::size_t count, void* user);

}  // namespace common::http
