#include "server/bootstrap.hpp"

#include <string>
#include <utility>

#include "config/config.hpp"
#include "middleware/get_access_token.hpp"
#include "platform/platform.hpp"
#include "server/view.hpp"

namespace server {

base::Result<bool> ModernEraWanted() {
  const std::string eras = config::Lookup(kErasKey);
  if (eras.empty() || eras == "both") return true;
  if (eras == "legacy") return false;
  return base::Fail(std::string(kErasKey) + " must be \"both\" or \"legacy\", not \"" + eras +
                    "\"");
}

mcp::Server NewServer(const tools::ToolEntries& extra_tools, bool modern_era, mcp::AppView view) {
  // Tool-call middleware, outermost first: recovery turns whatever escapes
  // the rest into an error answer, then the access token is put into the
  // call context for the tool's own handler.
  mcp::Server server("Orvane MCP Server", "1.0.0",
                     {
                         mcp::WithResourceCapabilities(true, true),
                         mcp::WithLogging(),
                         mcp::WithRecovery(),
                         mcp::WithToolHandlerMiddleware(middleware::AccessTokenMiddleware),
                         mcp::WithModernEra(modern_era),
                         mcp::WithAppView(std::move(view)),
                     });
  for (const tools::ToolRow* row : tools::AllRows()) {
    server.AddTool(row->tool, tools::HandlerOf(*row));
  }
  for (const tools::ToolEntry& entry : extra_tools) server.AddTool(entry.tool, entry.handler);
  return server;
}

int ServeOnStdio(const tools::ToolEntries& extra_tools) {
  platform::ClaimStandardStreams();
  if (base::Status loaded = config::Load(); !loaded) {
    platform::LogLine(loaded.error());
    return 1;
  }
  const base::Result<bool> modern_era = ModernEraWanted();
  if (!modern_era) {
    platform::LogLine(modern_era.error());
    return 1;
  }
  base::Result<mcp::AppView> view = ResultsView();
  if (!view) {
    platform::LogLine(view.error());
    return 1;
  }
  mcp::Server server = NewServer(extra_tools, modern_era.value(), std::move(view).value());
  // Before the banner: a client may stop us as soon as it has seen it.
  platform::InstallStopSignals();
  // With their stream gone neither line has anywhere else to go; the
  // serving finds out at its first answer.
  const auto write = config::Current().banner == config::Settings::Banner::kStderr
                         ? platform::WriteStderr
                         : platform::WriteStdout;
  (void)write("start orvane mcp server !\n");
  if (base::Status served = mcp::ServeStdio(server); !served) {
    (void)write("Server error: " + served.error() + "\n");
  }
  return 0;
}

}  // namespace server
