#pragma once

#include <vector>

#include "mcp/tool.hpp"
#include "mcp/types.hpp"
#include "tools/row.hpp"

namespace tools {

// A tool ready to serve: what the client sees and what runs on "tools/call".
struct ToolEntry {
  mcp::Tool tool;
  mcp::ToolHandler handler;
};
using ToolEntries = std::vector<ToolEntry>;

// Every row of every family, in family order.
std::vector<const ToolRow*> AllRows();

// The handler a row's call runs: its own answer, or one call of its endpoint
// with a service object built from the call context and the configured open
// API address. The reply text comes back unchanged; any failure becomes an
// error result, never a protocol error.
mcp::ToolHandler HandlerOf(const ToolRow& row);

// Every row made ready to serve.
ToolEntries AllTools();

// The rows beside those that the user turns on (tools.extras): each waits
// for a job of one family to end.
std::vector<const ToolRow*> ExtraRows();

// upload_file, when an upload folder is configured; none otherwise. Its
// create_upload_url call runs through `token_road` (the access-token
// middleware) inside the tool, after the file has passed its checks, so a
// refused path costs no request at all; the server's chain must therefore
// not fetch a token before it (middleware::AccessTokenMiddlewareBesides).
ToolEntries UploadTools(const mcp::ToolMiddleware& token_road);

}  // namespace tools
