/*
 * Builds the catalog of tools that wait for a job to end, one entry per job family, keyed by the
 * family's wait tool name. Each handler passes the call's arguments and control on to WaitForJob.
 */
#include <string>

#include "mcp/call_control.hpp"
#include "tools/catalog.hpp"
#include "tools/job_families.hpp"
#include "tools/job_wait.hpp"

namespace tools {
namespace {

mcp::ToolHandler Waits(const JobFamily& family) {
  // The handler keeps a reference, not a copy, so the family must outlive it.
  return [&family](const orvane::CallContext&, const mcp::CallToolRequest& request) {
    // The wait is handed the control by reference, so a call without one is answered with an error
    // result first.
    if (request.control == nullptr) {
      return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(std::string(family.wait_tool) +
                                                              " runs only off the reading loop"));
    }
    return WaitForJob(family, request.arguments.value_or(mcp::Json::object()), *request.control);
  };
}

}  // namespace

Catalog WaitTools() {
  Catalog catalog;
  for (const JobFamily& family : JobFamilies()) {
    const Tool tool = LongRunning(WithLook({family.wait_tool, family.description, family.params},
                                           family.title, ToolEffect::kReadsOnly));
    catalog.emplace(std::string(family.wait_tool), CatalogEntry{tool, Waits(family)});
  }
  return catalog;
}

}  // namespace tools
