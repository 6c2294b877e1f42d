#pragma once

#include <span>
#include <string_view>

#include "mcp/tool.hpp"
#include "mcp/types.hpp"
#include "service/endpoint.hpp"

namespace tools {

// A member a tool always sends at the top level of its arguments, over
// whatever the client gave under that name.
struct Added {
  std::string_view name;
  std::string_view json;  // its value as JSON text, e.g. true or 0
};

// A tool that answers by itself instead of calling an endpoint.
using OwnAnswer = mcp::ToolResponse (*)(const orvane::CallContext&, const mcp::CallToolRequest&);

// One tool, written once in its family's catalog and known by its own name:
// what the lists show (the modern title and effect included) and what a call
// does. Constant data; a new member with a default leaves every row as it is.
struct ToolRow {
  mcp::Tool tool;
  // The one open API call a call of the tool makes, with the call's arguments.
  const service::Endpoint* endpoint = nullptr;
  std::span<const Added> adds = {};
  OwnAnswer answer = nullptr;  // set instead of `endpoint`
};

// Every family's rows: a family is one catalog file.
std::span<const ToolRow> AccountTools();
std::span<const ToolRow> AudioTools();
std::span<const ToolRow> CustomisedAudioManTools();
std::span<const ToolRow> CustomisedPersonTools();
std::span<const ToolRow> FileManageTools();
std::span<const ToolRow> VideoTools();
// The tools that follow a job until it ends, one per family of JobFamilies().
std::span<const ToolRow> WaitTools();

}  // namespace tools
