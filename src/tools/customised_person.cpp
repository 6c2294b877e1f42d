/*
 * Tool table for digital persons: the stock list, and create, delete, lookup and list for
 * customised ones. CustomisedPersonTools pairs every definition with a Calls handler that performs
 * one endpoint request, and each registry key here equals its tool's name.
 */
#include "service/endpoints.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Tool kListCommonDp = WithLook({"list_common_dp", "获取公共数字人列表", kPageAndSize},
                                        "公共数字人列表", ToolEffect::kReadsOnly);

// "train_type" is optional. Its default is JSON text, so the string keeps its inner quotes, and it
// has to be one of the values in the enum array: "both" produces voice and figure, "figure" the
// figure alone.
constexpr Param kCreateCustomisedPersonParams[] = {
    String("name").Required().Description("定制数字人的名称"),
    String("material_video").Required().Description("素材视频的URL"),
    String("train_type")
        .Description("训练类型，both：同时生成声音和形象、figure：仅生成形象")
        .Default(R"("both")")
        .Enum(R"(["both","figure"])"),
    String("callback").Description("回调地址"),
};
constexpr Tool kCreateCustomisedPerson =
    WithLook({"create_customised_person", "创建定制数字人", kCreateCustomisedPersonParams},
             "定制数字人", ToolEffect::kCreates);

// One id table serves both the delete and the lookup definition.
constexpr Param kCustomisedPersonIdParams[] = {
    String("id").Required().Description("定制数字人的唯一标识"),
};
constexpr Tool kDeleteCustomisedPerson =
    WithLook({"delete_customised_person", "删除定制数字人", kCustomisedPersonIdParams},
             "删除定制数字人", ToolEffect::kDeletes);
constexpr Tool kGetCustomisedPerson =
    WithLook({"customised_person", "获取定制数字人", kCustomisedPersonIdParams}, "定制数字人详情",
             ToolEffect::kReadsOnly);

// Unlike the customised voice list, this one offers clients no "page" or "page_size".
constexpr Tool kListCustomisedPerson = WithLook({"list_customised_person", "获取定制数字人列表"},
                                                "定制数字人列表", ToolEffect::kReadsOnly);

}  // namespace

Catalog CustomisedPersonTools() {
  return {
      {"list_common_dp", {kListCommonDp, Calls(service::endpoints::kListCommonDp)}},
      {"customised_person", {kGetCustomisedPerson, Calls(service::endpoints::kCustomisedPerson)}},
      // No declared parameters, yet whatever the client sent still goes as the body.
      {"list_customised_person",
       {kListCustomisedPerson, Calls(service::endpoints::kListCustomisedPerson)}},
      {"create_customised_person",
       {kCreateCustomisedPerson, Calls(service::endpoints::kCreateCustomisedPerson)}},
      {"delete_customised_person",
       {kDeleteCustomisedPerson, Calls(service::endpoints::kDeleteCustomisedPerson)}},
  };
}

}  // namespace tools
