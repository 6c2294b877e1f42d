#include "server/bootstrap.hpp"

#include <string>

#include "config/config.hpp"
#include "middleware/get_access_token.hpp"
#include "platform/platform.hpp"

namespace server {

mcp::Server NewServer(const tools::Catalog& extra_tools) {
  mcp::Server server("Orvane MCP Server", "1.0.0",
                     {
                         mcp::WithResourceCapabilities(true, true),
                         mcp::WithLogging(),
                         mcp::WithRecovery(),
                         mcp::WithToolHandlerMiddleware(middleware::AccessTokenMiddleware),
                     });
  for (const auto* map : {&tools::AllTools(), &extra_tools}) {
    for (const auto& [key, entry] : *map) server.AddTool(entry.tool, entry.handler);
  }
  return server;
}

int ServeOnStdio(const tools::Catalog& extra_tools) {
  platform::ClaimStandardStreams();
  if (base::Status loaded = config::Load(); !loaded) {
    platform::LogLine(loaded.error());
    return 1;
  }
  mcp::Server server = NewServer(extra_tools);
  // Before the banner: a client may stop us as soon as it has seen it.
  platform::InstallStopSignals();
  platform::WriteStdout("start orvane mcp server !\n");
  if (auto error = mcp::ServeStdio(server)) platform::WriteStdout("Server error: " + *error + "\n");
  return 0;
}

}  // namespace server
