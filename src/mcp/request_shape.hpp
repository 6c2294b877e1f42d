#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mcp/types.hpp"

namespace mcp {

enum class ParamKind { kString, kObject };

// One member of a request's params, and the members checked inside it.
struct ParamField {
  const char* name;
  ParamKind kind;
  std::vector<ParamField> members;
};

// Checks a message's params against the fields its method reads, before the
// method runs, so a handler never meets a member of the wrong type. Params
// must be an object (or absent) and may carry "_meta", an object. Returns a
// description such as "params.name: expected string, got number"; nullopt
// when it fits. A null member reads as absent.
std::optional<std::string> CheckParams(const Json& message, const std::vector<ParamField>& fields);

}  // namespace mcp
