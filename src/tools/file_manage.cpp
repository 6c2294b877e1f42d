/*
 * File tools: asking for a presigned OSS upload URL, listing files and deleting one. The
 * definitions are compile-time constants, and FileManageTools binds each to a Calls handler under
 * a key equal to the tool's name.
 */
#include "service/endpoints.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Param kCreateUploadUrlParams[] = {
    String("service").Required().Description("文件使用目的").Enum(R"(["customised_person"])"),
    String("name").Required().Description("文件名"),
};
// Marked as creating, although OrvaneOpenApiService::CreateUploadUrl sends a GET: the effect is
// stated by hand and not taken from the verb.
constexpr Tool kCreateUploadUrl =
    WithLook({"create_upload_url", "获取OSS预签名URL", kCreateUploadUrlParams}, "获取上传地址",
             ToolEffect::kCreates);

// Only "service" is required, and its enum admits a single value.
constexpr Param kFileListParams[] = {
    String("id").Description("文件id"),
    String("service").Required().Description("文件使用目的").Enum(R"(["customised_person"])"),
    String("order").Description("排序规则").Enum(R"(["create_time_desc","create_time_asc"])"),
    Number("page").Description("页码").Default("1"),
    Number("page_size").Description("每页数量").Default("10"),
};
constexpr Tool kFileList =
    WithLook({"file_list", "获取文件列表", kFileListParams}, "文件列表", ToolEffect::kReadsOnly);

constexpr Param kDeleteFileParams[] = {
    String("id").Required().Description("文件id"),
};
constexpr Tool kDeleteFile =
    WithLook({"delete_file", "删除文件", kDeleteFileParams}, "删除文件", ToolEffect::kDeletes);

}  // namespace

Catalog FileManageTools() {
  return {
      {"create_upload_url", {kCreateUploadUrl, Calls(service::endpoints::kCreateUploadUrl)}},
      {"file_list", {kFileList, Calls(service::endpoints::kFileList)}},
      {"delete_file", {kDeleteFile, Calls(service::endpoints::kDeleteFile)}},
  };
}

}  // namespace tools
