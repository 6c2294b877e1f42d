/*
 * Writes a result or an error over the request's own line buffer, then moves that buffer out, so a
 * request's line must not be read after answering it.
 */
#include "mcp/answer.hpp"

#include <utility>

#include "mcp/answer_line.hpp"
#include "mcp/server_core.hpp"

namespace mcp {

std::string ResultAnswer(const ServerCore& core, Incoming& request, std::string_view result,
                         Keeping keeping) {
  // Empty for another era, so the result goes in unchanged.
  const std::string_view members =
      request.era == Era::kModern ? core.ModernMembers(keeping) : std::string_view();
  jsonrpc::WriteResultLine(request.line, request.id_text, result, members);
  return std::move(request.line);
}

std::string ErrorAnswer(Incoming& request, int code, std::string_view message,
                        std::string_view data) {
  jsonrpc::WriteErrorLine(request.line, request.id_text, code, message, data);
  return std::move(request.line);
}

}  // namespace mcp
