#pragma once

#include "mcp/tool.hpp"

namespace tools {

// `tool` with the short title and the effect the modern tool list shows,
// looked up by its name; a tool missing from the table is left as it is. The
// legacy list never shows them.
mcp::Tool WithModernLook(mcp::Tool tool);

}  // namespace tools
