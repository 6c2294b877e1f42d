#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "mcp/types.hpp"

namespace mcp {

enum class ParamKind { kString, kObject };

// One member of a request's params, and the members checked inside it.
struct ParamField {
  const char* name;
  ParamKind kind;
  std::vector<ParamField> members;
};

// Checks a request's params (null when absent) against the fields its method
// reads, before the method runs, so a handler never meets a member of the
// wrong type. Params must be an object (or absent) and may carry "_meta", an
// object. The error describes the first misfit, such as "params.name:
// expected string, got number". A null member reads as absent.
// The member `key` of `object`, null when either is missing.
const Json& Member(const Json& object, const char* key);
// The same when it is a text, else "".
std::string TextMember(const Json& object, const char* key);

base::Status CheckParams(const Json& params, const std::vector<ParamField>& fields);

}  // namespace mcp
