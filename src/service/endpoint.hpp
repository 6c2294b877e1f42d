#pragma once

#include <string_view>

#include "model/record.hpp"

namespace service {

// One open API endpoint as data.
struct Endpoint {
  std::string_view method = {};
  std::string_view path = {};
  // What the reply's "data" must be; left out, anything passes.
  model::Shape data = {};
  // Without arguments the call sends none at all, whatever the client gave.
  bool takes_arguments = true;
  // The reply holds a credential: it never reaches the log.
  bool secret = false;

  [[nodiscard]] constexpr Endpoint WithoutArguments() const {
    Endpoint copy = *this;
    copy.takes_arguments = false;
    return copy;
  }
  [[nodiscard]] constexpr Endpoint Secret() const {
    Endpoint copy = *this;
    copy.secret = true;
    return copy;
  }
};

constexpr Endpoint Get(std::string_view path, model::Shape data = {}) {
  return Endpoint{.method = "GET", .path = path, .data = data};
}
constexpr Endpoint Post(std::string_view path, model::Shape data = {}) {
  return Endpoint{.method = "POST", .path = path, .data = data};
}

}  // namespace service
