/*
 * Turns each choice about a server into a function that writes it into ServerSettings when
 * applied. Most options overwrite their fields, so the last one applied wins. Middleware is
 * appended instead, which makes the order of those options matter.
 */
#include "mcp/options.hpp"

#include <utility>

#include "mcp/failure.hpp"

namespace mcp {

ServerOption WithResourceCapabilities(bool subscribe, bool list_changed) {
  return [subscribe, list_changed](ServerSettings& settings) {
    // Set even when both flags are false, and the capability is then declared as an empty object.
    settings.has_resources = true;
    settings.resources_subscribe = subscribe;
    settings.resources_list_changed = list_changed;
  };
}

ServerOption WithLogging() {
  return [](ServerSettings& settings) { settings.logging = true; };
}

ServerOption WithRecovery() {
  // As middleware it guards only the entries added after it, so it belongs first.
  return WithToolHandlerMiddleware([](ToolHandler next) -> ToolHandler {
    return
        [next = std::move(next)](const orvane::CallContext& ctx, const CallToolRequest& request) {
          return GuardedCall("panic recovered in", next, ctx, request);
        };
  });
}

ServerOption WithToolHandlerMiddleware(ToolMiddleware middleware) {
  return [middleware = std::move(middleware)](ServerSettings& settings) {
    // Copied, not moved, so the option can be applied again.
    settings.middleware.push_back(middleware);
  };
}

ServerOption WithModernEra(bool served) {
  return [served](ServerSettings& settings) { settings.modern_era = served; };
}

ServerOption WithAppView(AppView view) {
  return [view = std::move(view)](ServerSettings& settings) { settings.view = view; };
}

ServerOption WithInstructionsAddendum(std::string text) {
  return
      [text = std::move(text)](ServerSettings& settings) { settings.instructions_addendum = text; };
}

}  // namespace mcp
