#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Header fields of one received request, in order, names as sent.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

[[nodiscard]] bool EqualsIgnoreCase(const std::string& a, const std::string& b);

// The header of a request a fake received, shared by the fakes' records.
struct ReceivedHeaders {
  HeaderFields headers;

  // First value of a header, name compared ignoring case; "" when absent.
  [[nodiscard]] std::string Header(const std::string& name) const;
  [[nodiscard]] bool HasHeader(const std::string& name) const;
};

}  // namespace testsupport
