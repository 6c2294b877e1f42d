/*
 * Declares the tools for uploaded files as constant rows: one asks for an upload address, one
 * lists, one deletes. The rows carry no added members, so nothing is laid over the client's
 * arguments.
 */
#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Param kCreateUploadUrlParams[] = {
    String("service").Required().Description("文件使用目的").Enum(R"(["customised_person"])"),
    String("name").Required().Description("文件名"),
};

// Default and Enum take JSON text: "1" is the number 1, while the strings of an enum keep their
// own quotes inside the array.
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

// One tool a line: {name, description, parameters, title, effect}, endpoint, added members.
// clang-format off
constexpr ToolRow kRows[] = {
    {{"create_upload_url", "获取OSS预签名URL", kCreateUploadUrlParams, "获取上传地址", kCreates}, &kCreateUploadUrl},
    {{"file_list", "获取文件列表", kFileListParams, "文件列表", kReadsOnly}, &kFileList},
    {{"delete_file", "删除文件", kDeleteFileParams, "删除文件", kDeletes}, &kDeleteFile},
};
// clang-format on

}  // namespace

std::span<const ToolRow> FileManageTools() {
  return kRows;
}

}  // namespace tools
