#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mcp/answer.hpp"
#include "mcp/era.hpp"
#include "mcp/incoming.hpp"
#include "mcp/options.hpp"
#include "mcp/tool_table.hpp"

namespace mcp {

// What the rows of the method table share: the server's identity, settings
// and tools, and the one piece of state a modern session keeps on stdio, the
// subscriptions still open.
struct ServerCore {
  ServerSettings settings;
  ToolTable tools;
  std::string server_info;  // {"name":…,"version":…}
  // What every modern result carries, by how long it may be kept.
  std::string modern_members[2];
  // subscriptions/listen requests in hand: the id read and as written.
  std::vector<std::pair<Json, std::string>> listening;
  // Whether the legacy client's initialize declared the view's extension.
  bool legacy_declares_view = false;
  std::string view_read;  // the view's resources/read result, written at its first read

  void SetIdentity(std::string_view name, std::string_view version);
  std::string_view ModernMembers(Keeping keeping) const {
    return modern_members[static_cast<int>(keeping)];
  }
};

// The answer to one message through its row of the method table; a
// notification goes to its row too, and gets no answer unless its params
// are unreadable. A modern request's _meta is checked first.
Answer Dispatch(ServerCore& core, Incoming& request);

// Whether `request` gets the view: by the mode alone, or by what its client
// declared (legacy: at initialize; modern: in the request's own _meta).
bool ViewOffered(const ServerCore& core, const Incoming& request);

// Per-method answers, one road each (methods.cpp, modern.cpp).
Answer Initialize(ServerCore& core, Incoming& request);
Answer Ping(ServerCore& core, Incoming& request);
Answer NoPrompts(ServerCore& core, Incoming& request);
Answer ListResources(ServerCore& core, Incoming& request);
Answer ListResourceTemplates(ServerCore& core, Incoming& request);
Answer ReadResource(ServerCore& core, Incoming& request);
Answer SetLevel(ServerCore& core, Incoming& request);
Answer ListTools(ServerCore& core, Incoming& request);
Answer CallTool(ServerCore& core, Incoming& request);
Answer Discover(ServerCore& core, Incoming& request);
Answer Listen(ServerCore& core, Incoming& request);
// The modern era's resources: the view's, for a request that gets it.
Answer ModernListResources(ServerCore& core, Incoming& request);
Answer ModernReadResource(ServerCore& core, Incoming& request);
// Notifications (methods.cpp, modern.cpp).
Answer Ignored(ServerCore& core, Incoming& notice);
Answer Cancelled(ServerCore& core, Incoming& notice);

// Whether the request's params carry the modern era's per-request _meta.
bool IsModern(const Incoming& request);
// The modern per-request _meta checks; the error is the whole answer line.
base::Status CheckModernMeta(Incoming& request);

}  // namespace mcp
