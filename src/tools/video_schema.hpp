#pragma once

#include "mcp/types.hpp"

namespace tools {

// The inner schemas of the four object parameters of "create_video", written
// out literally. They only inform the client: nothing is checked against them.
const mcp::Json& PersonSchema();
const mcp::Json& AudioSchema();  // holds the "tts" fragment
const mcp::Json& BgSchema();
const mcp::Json& SubtitleConfigSchema();

}  // namespace tools
