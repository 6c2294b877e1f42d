#include "service/endpoints.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

const mcp::Tool& CreateUploadUrlTool() {
  static const mcp::Tool tool = NewTool(
      "create_upload_url", {
                               WithDescription("获取OSS预签名URL"),
                               WithString("service", {Required(), Enum({"customised_person"}),
                                                      Description("文件使用目的")}),
                               WithString("name", {Required(), Description("文件名")}),
                           });
  return tool;
}

const mcp::Tool& FileListTool() {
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

const mcp::Tool& DeleteFileTool() {
  static const mcp::Tool tool =
      NewTool("delete_file", {
                                 WithDescription("删除文件"),
                                 WithString("id", {Required(), Description("文件id")}),
                             });
  return tool;
}

}  // namespace

ToolMapType FileManageTools() {
  return {
      {"create_upload_url", {CreateUploadUrlTool(), Calls(service::endpoints::kCreateUploadUrl)}},
      {"file_list", {FileListTool(), Calls(service::endpoints::kFileList)}},
      {"delete_file", {DeleteFileTool(), Calls(service::endpoints::kDeleteFile)}},
  };
}

}  // namespace tools
