#pragma once

// Which header fields a request carries, and under which names.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "common/http/request.hpp"

namespace common::http {

// "content-type" -> "Content-Type"; a name holding a character that is not
// allowed in header names comes back unchanged.
std::string CanonicalHeaderKey(const std::string& name);

// One value per canonical name, in the order names were first set.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// An RFC 9110 token: what a method or a header name must be.
bool IsToken(std::string_view text);

// The caller's headers under their canonical names, then "User-Agent"; the
// reason when one of them cannot be sent. A value is never quoted in it.
base::Result<HeaderFields> FormHeaders(const HeaderMap& given);

// Forgets the fields that describe a body, once a redirect dropped it.
void DropBodyFields(HeaderFields& fields);

// The header lines of one hop. Fields that identify the caller stay off a
// hop to another origin. libcurl's own "Accept", "Expect" and form
// "Content-Type" are blanked unless the caller set them: the request carries
// no header beyond the caller's, "User-Agent" and what HTTP itself needs.
// Each line ends in '\n', which no name or value may hold.
std::string HeaderLines(const HeaderFields& fields, bool cross_origin);

}  // namespace common::http
