#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mcp/apps.hpp"
#include "mcp/types.hpp"

namespace mcp {

// What a server is built with, before its first line.
struct ServerSettings {
  bool resources_subscribe = false;
  bool resources_list_changed = false;
  bool has_resources = false;
  bool logging = false;
  bool modern_era = true;                  // requests with the 2026-07-28 _meta are served as such
  std::string instructions_addendum;       // follows server/discover's instructions
  std::vector<ToolMiddleware> middleware;  // first entry is outermost
  AppView view;                            // offered as its mode says
};
using ServerOption = std::function<void(ServerSettings&)>;

ServerOption WithResourceCapabilities(bool subscribe, bool list_changed);
ServerOption WithLogging();
// Turns any exception escaping the rest of the chain into
// "panic recovered in <tool> tool handler: <what>".
ServerOption WithRecovery();
ServerOption WithToolHandlerMiddleware(ToolMiddleware middleware);
// Whether a request with the 2026-07-28 _meta is served in that era (the
// default); without it every request is served as the legacy era does, for
// hosts that misbehave once a server answers their modern probe.
ServerOption WithModernEra(bool served);
// The view hosts show for the results of the tools it names.
ServerOption WithAppView(AppView view);
// Text that server/discover's instructions end with, for tools the user
// turned on; empty adds nothing.
ServerOption WithInstructionsAddendum(std::string text);

}  // namespace mcp
