#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mcp/types.hpp"

namespace mcp {

// The one HTML view this server offers hosts that render the MCP Apps
// extension's views, for the results of some of its tools.
struct AppView {
  enum class Mode {
    kAuto,  // to clients that declare the extension
    kOn,    // to every client, for hosts that render views without declaring them
    kOff,
  };
  Mode mode = Mode::kOff;
  std::string uri;  // ui://…
  std::string name;
  std::string description;
  std::string html;
  // Origins the view may take pictures, audio and video from.
  std::vector<std::string> resource_domains;
  std::vector<std::string> tools;  // names of the tools whose results it shows
};

inline constexpr std::string_view kAppsExtension = "io.modelcontextprotocol/ui";
inline constexpr std::string_view kAppMimeType = "text/html;profile=mcp-app";

// Whether client capabilities declare the extension with the HTML profile
// among its mimeTypes.
bool DeclaresApps(const Json& capabilities);

// The member `"_meta":{…}` that ties a tool to the view, both under the
// nested key and the flat one shipped hosts still read.
std::string AppToolMeta(const AppView& view);
// The result of resources/list with the view as its one resource.
std::string AppResourceList(const AppView& view);
// The result of resources/read of the view's address.
std::string AppResourceRead(const AppView& view);

}  // namespace mcp
