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

constexpr ToolRow kRows[] = {
    {.tool = {.name = "list_common_dp",
              .description = "获取公共数字人列表",
              .params = kPageAndSize,
              .title = "公共数字人列表",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kListCommonDp},
    {.tool = {.name = "customised_person",
              .description = "获取定制数字人",
              .params = kCustomisedPersonIdParams,
              .title = "定制数字人详情",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kCustomisedPerson},
    // No declared parameters, yet whatever the client sent still goes as the body.
    {.tool = {.name = "list_customised_person",
              .description = "获取定制数字人列表",
              .title = "定制数字人列表",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kListCustomisedPerson},
    {.tool = {.name = "create_customised_person",
              .description = "创建定制数字人",
              .params = kCreateCustomisedPersonParams,
              .title = "定制数字人",
              .effect = ToolEffect::kCreates},
     .endpoint = &endpoints::kCreateCustomisedPerson},
    {.tool = {.name = "delete_customised_person",
              .description = "删除定制数字人",
              .params = kCustomisedPersonIdParams,
              .title = "删除定制数字人",
              .effect = ToolEffect::kDeletes},
     .endpoint = &endpoints::kDeleteCustomisedPerson},
};

}  // namespace

std::span<const ToolRow> CustomisedPersonTools() {
  return kRows;
}

}  // namespace tools
