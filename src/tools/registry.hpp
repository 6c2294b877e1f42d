#pragma once

#include <map>
#include <string>

#include "mcp/tool.hpp"
#include "mcp/types.hpp"

namespace tools {

// One registry entry: what the client sees and what runs on "tools/call".
struct CatalogEntry {
  mcp::Tool tool;
  mcp::ToolHandler handler;
};

// Entries under their registry key (not always their tool's name).
using Catalog = std::map<std::string, CatalogEntry>;

// Every tool of every family. Built on first use and never changed afterwards.
const Catalog& AllTools();

// The tools beside those that the user turns on (tools.extras): each waits
// for a job of one family to end.
const Catalog& ExtraTools();

// upload_file, when an upload folder is configured; none otherwise. Its
// create_upload_url call runs through `token_road` (the access-token
// middleware) inside the tool, after the file has passed its checks, so a
// refused path costs no request at all; the server's chain must therefore
// not fetch a token before it (middleware::AccessTokenMiddlewareBesides).
Catalog UploadTools(const mcp::ToolMiddleware& token_road);

}  // namespace tools
