/*
 * Turns whatever a tool handler throws into an error response, rethrowing the current exception to
 * learn its type.
 */
#include "mcp/failure.hpp"

#include <exception>
#include <utility>

namespace mcp {

std::string CurrentFailure() {
  try {
    // With no exception being handled, this rethrow calls std::terminate, and the catch clauses
    // below never run.
    throw;
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "unknown exception";
  }
}

ToolResponse FailedCall(std::string_view prefix, std::string_view tool) {
  std::string error(prefix);
  error += ' ';
  error += tool;
  error += " tool handler: ";
  error += CurrentFailure();
  return ToolResponse::Fail(std::move(error));
}

ToolResponse GuardedCall(std::string_view prefix, const ToolHandler& handler,
                         const orvane::CallContext& ctx, const CallToolRequest& request) {
  try {
    return handler(ctx, request);
  } catch (...) {
    return FailedCall(prefix, request.name);
  }
}

}  // namespace mcp
