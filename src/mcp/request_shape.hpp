#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/types.hpp"

namespace mcp {

// Whether `method` is one this server decodes and answers itself.
bool IsDecodedMethod(std::string_view method);

// Checks a whole request against its method's shape before the method runs,
// so a handler never meets a member of the wrong type. Returns a description
// such as "params.name: expected string, got number"; nullopt when it fits.
// A null member reads as absent.
std::optional<std::string> CheckRequestShape(std::string_view method, const Json& message);

// Notifications only need params to be an object (or absent).
std::optional<std::string> CheckNotificationShape(const Json& message);

}  // namespace mcp
