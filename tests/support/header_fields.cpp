/*
 * Looks up received header fields by a linear scan that ignores the case of names.
 */
#include "support/header_fields.hpp"

#include <algorithm>
#include <cctype>

namespace testsupport {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values other than EOF, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string ReceivedHeaders::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  // An empty value looks the same as an absent header here; HasHeader tells them apart.
  return "";
}

bool ReceivedHeaders::HasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& field) { return EqualsIgnoreCase(field.first, name); });
}

}  // namespace testsupport
