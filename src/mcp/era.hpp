#pragma once

#include <string>
#include <string_view>

namespace mcp {

// The protocol era a request is served in: the 2024-11-05 session opened by
// initialize, or the 2026-07-28 one that each request's _meta names.
enum class Era { kLegacy, kModern };

// Whether a result may be kept by the client: what never changes while the
// process runs (the tool list, the discovery answer) may be kept an hour and
// shared, as it holds nothing of the user's.
enum class Keeping { kNone, kPublicHour };

// The members every modern result carries after its own, without braces:
// how long it may be kept, "resultType", and the _meta with `meta_members`
// (members without braces, may be empty) before the server's identity
// `server_info`. The one place these bytes are written.
std::string ModernResultMembers(std::string_view server_info, Keeping keeping,
                                std::string_view meta_members = {});

}  // namespace mcp
