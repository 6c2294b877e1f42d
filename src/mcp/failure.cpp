/*
 * Turns exceptions into text: the catch-all in GuardedCall asks CurrentFailure, which rethrows the
 * active exception to sort it by type.
 */
#include "mcp/failure.hpp"

#include <exception>

namespace mcp {

std::string CurrentFailure() {
  try {
    // With no exception being handled, this bare throw calls std::terminate.
    throw;
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "unknown exception";
  }
}

ToolResponse GuardedCall(std::string_view prefix, const ToolHandler& handler,
                         const orvane::CallContext& ctx, const CallToolRequest& request) {
  try {
    return handler(ctx, request);
  } catch (...) {
    return ToolResponse::Fail(std::string(prefix) + " " + request.name +
                              " tool handler: " + CurrentFailure());
  }
}

}  // namespace mcp
