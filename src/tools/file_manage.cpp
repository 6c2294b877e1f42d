#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Param kCreateUploadUrlParams[] = {
    String("service").Required().Description("文件使用目的").Enum(R"(["customised_person"])"),
    String("name").Required().Description("文件名"),
};

constexpr Param kFileListParams[] = {
    String("id").Description("文件id"),
    String("service").Required().Description("文件使用目的").Enum(R"(["customised_person"])"),
    String("order").Description("排序规则").Enum(R"(["create_time_desc","create_time_asc"])"),
    Number("page").Description("页码").Default("1"),
    Number("page_size").Description("每页数量").Default("10"),
};

constexpr Param kDeleteFileParams[] = {
    String("id").Required().Description("文件id"),
};

constexpr ToolRow kRows[] = {
    {.tool = {.name = "create_upload_url",
              .description = "获取OSS预签名URL",
              .params = kCreateUploadUrlParams,
              .title = "获取上传地址",
              .effect = ToolEffect::kCreates},
     .endpoint = &endpoints::kCreateUploadUrl},
    {.tool = {.name = "file_list",
              .description = "获取文件列表",
              .params = kFileListParams,
              .title = "文件列表",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kFileList},
    {.tool = {.name = "delete_file",
              .description = "删除文件",
              .params = kDeleteFileParams,
              .title = "删除文件",
              .effect = ToolEffect::kDeletes},
     .endpoint = &endpoints::kDeleteFile},
};

}  // namespace

std::span<const ToolRow> FileManageTools() {
  return kRows;
}

}  // namespace tools
