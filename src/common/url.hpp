#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace common {

// The scheme written before the first ':' (a letter, then letters, digits,
// '+', '-' or '.'), without the colon; "" when the text starts with none.
// No scheme is ever guessed.
std::string_view SchemeOf(std::string_view url);

// "http" or "https" in any letter case.
bool IsHttpScheme(std::string_view scheme);

// The base address with `endpoint` appended to its path as slash segments and
// cleaned; a trailing slash of the endpoint survives. Scheme, user
// information, host and port of the base stay as written; a base with a
// query or a fragment is refused, since the call's own query follows the path.
// Fails with "parse \"<base_address>\": <cause>" for what no HTTP client could read.
base::Result<std::string> BuildAddress(std::string_view base_address, std::string_view endpoint);

// The password of a "scheme://user:password@host" address as written, or "".
// Read from the text alone, with no check of the rest, so that it is found
// even in an address that no reader accepts and whose error texts quote it.
std::string PasswordAsWritten(std::string_view address);

// The address with any password in its user information replaced by "xxxxx",
// for log lines and error texts; past 2048 bytes the rest is cut, with a
// marker of how much was left out.
std::string RedactUrl(const std::string& url);

}  // namespace common
