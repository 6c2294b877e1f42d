#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Param kCreateCustomisedPersonParams[] = {
    String("name").Required().Description("定制数字人的名称"),
    String("material_video").Required().Description("素材视频的URL"),
    String("train_type")
        .Description("训练类型，both：同时生成声音和形象、figure：仅生成形象")
        .Default(R"("both")")
        .Enum(R"(["both","figure"])"),
    String("callback").Description("回调地址"),
};

constexpr Param kCustomisedPersonIdParams[] = {
    String("id").Required().Description("定制数字人的唯一标识"),
};

// One tool a line: {name, description, parameters, title, effect}, endpoint, added members.
// clang-format off
constexpr ToolRow kRows[] = {
    {{"list_common_dp", "获取公共数字人列表", kPageAndSize, "公共数字人列表", kReadsOnly}, &kListCommonDp},
    {{"customised_person", "获取定制数字人", kCustomisedPersonIdParams, "定制数字人详情", kReadsOnly}, &kCustomisedPerson},
    // No declared parameters, yet whatever the client sent still goes as the body.
    {{"list_customised_person", "获取定制数字人列表", {}, "定制数字人列表", kReadsOnly}, &kListCustomisedPerson},
    {{"create_customised_person", "创建定制数字人", kCreateCustomisedPersonParams, "定制数字人", kCreates}, &kCreateCustomisedPerson},
    {{"delete_customised_person", "删除定制数字人", kCustomisedPersonIdParams, "删除定制数字人", kDeletes}, &kDeleteCustomisedPerson},
};
// clang-format on

}  // namespace

std::span<const ToolRow> CustomisedPersonTools() {
  return kRows;
}

}  // namespace tools
