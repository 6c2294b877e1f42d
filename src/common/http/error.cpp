#include "common/http/error.hpp"

namespace common::http {

std::string_view to_string(Error error) {
  switch (error) {
    case Error::kSuccess:
      return "success";
    case Error::kInvalidRequest:
      return "invalid request";
    case Error::kConnection:
      return "connection";
    case Error::kTimeout:
      return "timeout";
    case Error::kTls:
      return "tls";
    case Error::kTooLarge:
      return "reply too large";
    case Error::kBadReply:
      return "bad reply";
    case Error::kRedirect:
      return "redirect";
    case Error::kInternal:
      return "internal";
  }
  return "unknown";
}

}  // namespace common::http
