/*
 * Builds a result's closing members by appending ready-made JSON text, so both views must already
 * be valid JSON.
 */
#include "mcp/era.hpp"

namespace mcp {

std::string ModernResultMembers(std::string_view server_info, Keeping keeping,
                                std::string_view meta_members) {
  std::string members;
  if (keeping == Keeping::kPublicHour) members += R"("ttlMs":3600000,"cacheScope":"public",)";
  members += R"("resultType":"complete","_meta":{)";
  if (!meta_members.empty()) {
    members += meta_members;
    members += ',';
  }
  members += R"("io.modelcontextprotocol/serverInfo":)";
  members += server_info;
  // Closes _meta only; the result's own braces are left to the caller.
  members += '}';
  return members;
}

}  // namespace mcp
