#include "server/bootstrap.hpp"

#include <string>
#include <utility>

#include "config/config.hpp"
#include "middleware/get_access_token.hpp"
#include "platform/platform.hpp"
#include "server/view.hpp"

namespace server {
namespace {

// What server/discover adds to its instructions when the extra tools are on.
constexpr const char* kExtrasInstructions =
    "wait_for_audio_task, wait_for_customised_audio, wait_for_customised_person and "
    "wait_for_video follow a job for you instead: each polls its state tool (at once, then "
    "every 2 to 10 seconds) until the job has finished or failed or timeout_seconds (default "
    "50, at most 900) have passed, sends notifications/progress when the request carries a "
    "progressToken, and returns the last state; call it again to keep waiting. A cancelled "
    "wait stops at once.";
// The same for upload_file, listed when an upload folder is set.
constexpr const char* kUploadInstructions =
    "upload_file sends a local file from the configured upload folders to the storage address "
    "that create_upload_url hands out, in one call, and returns that reply (full_path and "
    "file_id for create_customised_person's material_video).";

}  // namespace

base::Result<bool> ModernEraWanted() {
  const std::string eras = config::Lookup(kErasKey);
  if (eras.empty() || eras == "both") return true;
  if (eras == "legacy") return false;
  return base::Fail(std::string(kErasKey) + " must be \"both\" or \"legacy\", not \"" + eras +
                    "\"");
}

base::Result<bool> ExtrasWanted() {
  const std::string extras = config::Lookup(kExtrasKey);
  // A bundle's toggle hands its value over as "true" or "false".
  if (extras.empty() || extras == "off" || extras == "false") return false;
  if (extras == "on" || extras == "true") return true;
  return base::Fail(std::string(kExtrasKey) + " must be \"off\" or \"on\", not \"" + extras + "\"");
}

mcp::Server NewServer(const tools::ToolEntries& extra_tools, bool modern_era, bool extras,
                      mcp::AppView view) {
  const tools::ToolEntries uploads =
      extras ? tools::UploadTools(middleware::AccessTokenMiddleware) : tools::ToolEntries{};
  std::string instructions = extras ? kExtrasInstructions : "";
  if (!uploads.empty()) instructions += std::string(" ") + kUploadInstructions;
  // Tool-call middleware, outermost first: recovery turns whatever escapes
  // the rest into an error answer, then the access token is put into the
  // call context for the tool's own handler (upload_file asks for it itself,
  // once its file has passed the checks that come before any request).
  mcp::Server server(
      "Orvane MCP Server", "1.0.0",
      {
          mcp::WithResourceCapabilities(true, true),
          mcp::WithLogging(),
          mcp::WithRecovery(),
          mcp::WithToolHandlerMiddleware(
              uploads.empty() ? mcp::ToolMiddleware(middleware::AccessTokenMiddleware)
                              : middleware::AccessTokenMiddlewareBesides("upload_file")),
          mcp::WithModernEra(modern_era),
          mcp::WithInstructionsAddendum(std::move(instructions)),
          mcp::WithAppView(std::move(view)),
      });
  for (const tools::ToolRow* row : tools::AllRows()) {
    server.AddTool(row->tool, tools::HandlerOf(*row));
  }
  for (const tools::ToolEntry& entry : extra_tools) server.AddTool(entry.tool, entry.handler);
  // The extra tools come after the standard ones in both lists, whatever their names.
  if (extras) {
    for (const tools::ToolRow* row : tools::ExtraRows()) {
      server.AddTool(row->tool, tools::HandlerOf(*row), 1);
    }
    for (const tools::ToolEntry& entry : uploads) server.AddTool(entry.tool, entry.handler, 1);
  }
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
  const base::Result<bool> extras = ExtrasWanted();
  if (!extras) {
    platform::LogLine(extras.error());
    return 1;
  }
  base::Result<mcp::AppView> view = ResultsView();
  if (!view) {
    platform::LogLine(view.error());
    return 1;
  }
  mcp::Server server =
      NewServer(extra_tools, modern_era.value(), extras.value(), std::move(view).value());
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
