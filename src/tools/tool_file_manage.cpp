/*
 * Pairs a static description of each file tool with a handler that runs it. The descriptions tell
 * the client which arguments exist; the handlers pass the argument map on as it came, so no limit
 * or default declared here is applied in this code. CallEndpoint does the work and turns the
 * outcome into a tool result.
 */
#include "tools/tool_file_manage.hpp"

#include "service/open_api_service.hpp"
#include "tools/tool_handler.hpp"

namespace tools {

using mcp::DefaultNumber;
using mcp::Description;
using mcp::Enum;
using mcp::NewTool;
using mcp::Required;
using mcp::WithDescription;
using mcp::WithNumber;
using mcp::WithString;
using service::OrvaneOpenApiService;

const mcp::Tool& CreateUploadUrlTool() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const mcp::Tool tool = NewTool(
      "create_upload_url", {
                               WithDescription("获取OSS预签名URL"),
                               WithString("service", {Required(), Enum({"customised_person"}),
                                                      Description("文件使用目的")}),
                               WithString("name", {Required(), Description("文件名")}),
                           });
  return tool;
}

mcp::ToolResponse CreateUploadUrlFunc(const orvane::CallContext& ctx,
                                      const mcp::CallToolRequest& request) {
  // ArgumentsOf hands over a pointer into the request, which holds because the request outlives
  // this synchronous call.
  return CallEndpoint(ctx, &OrvaneOpenApiService::CreateUploadUrl, ArgumentsOf(request));
}

const mcp::Tool& FileListTool() {
  // Only "service" is required. The defaults, page 1 with 10 entries, are announced to the client
  // but not filled in by FileListFunc.
  static const mcp::Tool tool = NewTool(
      "file_list", {
                       WithDescription("获取文件列表"),
                       WithString("id", {Description("文件id")}),
                       WithString("service", {Required(), Enum({"customised_person"}),
                                              Description("文件使用目的")}),
                       WithString("order", {Enum({"create_time_desc", "create_time_asc"}),
                                            Description("排序规则")}),
                       WithNumber("page", {DefaultNumber(1), Description("页码")}),
                       WithNumber("page_size", {DefaultNumber(10), Description("每页数量")}),
                   });
  return tool;
}

mcp::ToolResponse FileListFunc(const orvane::CallContext& ctx,
                               const mcp::CallToolRequest& request) {
  return CallEndpoint(ctx, &OrvaneOpenApiService::GetFileList, ArgumentsOf(request));
}

const mcp::Tool& DeleteFileTool() {
  // Here "id" is mandatory, unlike in file_list, where it is optional.
  static const mcp::Tool tool =
      NewTool("delete_file", {
                                 WithDescription("删除文件"),
                                 WithString("id", {Required(), Description("文件id")}),
                             });
  return tool;
}

mcp::ToolResponse DeleteFileFunc(const orvane::CallContext& ctx,
                                 const mcp::CallToolRequest& request) {
  return CallEndpoint(ctx, &OrvaneOpenApiService::DeleteFile, ArgumentsOf(request));
}

}  // namespace tools
