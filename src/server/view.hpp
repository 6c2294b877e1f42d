#pragma once

#include "base/result.hpp"
#include "mcp/apps.hpp"

namespace server {

// Who gets the results view: "auto" (the default: clients that declare the
// extension), "on" (every client) or "off".
inline constexpr const char* kViewModeKey = "ui.mode";
// The origins the view plays media from.
inline constexpr const char* kMediaDomainsKey = "ui.media_domains";

// The view as the settings say; the error names a mode or an origin that
// cannot be used.
base::Result<mcp::AppView> ResultsView();

}  // namespace server
