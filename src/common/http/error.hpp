#pragma once

#include <string_view>

#include "base/received.hpp"

namespace common::http {

// Why an exchange failed, for a caller that acts on the cause; the failure's
// text says it in full, address and detail included.
enum class Error {
  kSuccess,
  kInvalidRequest,  // not sent: a method, header or address no server could be sent
  kConnection,      // resolving, connecting, sending or receiving failed
  kTimeout,         // the exchange's time limit passed
  kTls,             // the CA file, the handshake or the peer's certificate
  kTooLarge,        // the reply passed the size limit and none of it was kept
  kBadReply,        // the reply could not be taken in: malformed, or a body that does not decode
  kRedirect,        // a redirect that is not followed, or one too many
  kInternal,        // out of memory, or a setting libcurl refused
};                  // to_string's table follows this order

// A short name of the kind, e.g. "timeout".
std::string_view to_string(Error error);

// One exchange's outcome: the body (on failure, what arrived before it), the
// failure's text and its kind, kSuccess exactly when the exchange succeeded.
struct Response : base::Received {
  Error kind = Error::kSuccess;
};

}  // namespace common::http
