#pragma once

// The one failure that keeps bytes: an HTTP body cut short still holds what
// arrived, and an open API reply refused for its envelope or its data is still
// the text a caller logs or hands on. Everywhere else a failure is a Result.

#include <string>
#include <utility>

#include "base/result.hpp"

namespace base {

struct [[nodiscard]] Received {
  std::string body = {};
  // The error's text may be empty: the open API may fail with an empty "msg".
  Status status = Ok{};

  explicit operator bool() const { return static_cast<bool>(status); }
  // Only after a failure.
  [[nodiscard]] const std::string& error() const { return status.error(); }
};

inline Received Refused(std::string body, std::string error) {
  return Received{std::move(body), Fail(std::move(error))};
}

}  // namespace base
