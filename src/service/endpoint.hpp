#pragma once

#include <string_view>

#include "model/record.hpp"

namespace service {

// One open API endpoint as data. The reply's "data" is held to `into`, a member
// of the declared reply record, or to the record itself when `into` is empty.
struct Endpoint {
  std::string_view method = {};
  std::string_view path = {};
  const model::Record& (*reply)() = nullptr;  // none: "data" is not checked
  std::string_view into = {};
  // Without arguments the call sends none at all, whatever the client gave.
  bool takes_arguments = true;
  // The reply holds a credential: it never reaches the log.
  bool secret = false;
};

}  // namespace service
