#include "service/endpoints.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

const mcp::Tool& ListCommonDigitalPersonTool() {
  static const mcp::Tool tool = NewTool(
      "list_common_dp", {
                            WithDescription("获取公共数字人列表"),
                            WithNumber("page", {DefaultNumber(1), Description("页码")}),
                            WithNumber("size", {DefaultNumber(10), Description("每页数量")}),
                        });
  return tool;
}

const mcp::Tool& CreateCustomisedPersonTool() {
  static const mcp::Tool tool = NewTool(
      "create_customised_person",
      {
          WithDescription("创建定制数字人"),
          WithString("name", {Required(), Description("定制数字人的名称")}),
          WithString("material_video", {Required(), Description("素材视频的URL")}),
          WithString("train_type",
                     {DefaultString("both"), Enum({"both", "figure"}),
                      Description("训练类型，both：同时生成声音和形象、figure：仅生成形象")}),
          WithString("callback", {Description("回调地址")}),
      });
  return tool;
}

const mcp::Tool& DeleteCustomisedPersonTool() {
  static const mcp::Tool tool =
      NewTool("delete_customised_person",
              {
                  WithDescription("删除定制数字人"),
                  WithString("id", {Required(), Description("定制数字人的唯一标识")}),
              });
  return tool;
}

const mcp::Tool& GetCustomisedPersonTool() {
  static const mcp::Tool tool = NewTool(
      "customised_person", {
                               WithDescription("获取定制数字人"),
                               WithString("id", {Required(), Description("定制数字人的唯一标识")}),
                           });
  return tool;
}

const mcp::Tool& ListCustomisedPersonTool() {
  static const mcp::Tool tool =
      NewTool("list_customised_person", {WithDescription("获取定制数字人列表")});
  return tool;
}

}  // namespace

ToolMapType CustomisedPersonTools() {
  return {
      {"list_common_dp", {ListCommonDigitalPersonTool(), Calls(service::endpoints::kListCommonDp)}},
      {"customised_person",
       {GetCustomisedPersonTool(), Calls(service::endpoints::kCustomisedPerson)}},
      // No declared parameters, yet whatever the client sent still goes as the body.
      {"list_customised_person",
       {ListCustomisedPersonTool(), Calls(service::endpoints::kListCustomisedPerson)}},
      {"create_customised_person",
       {CreateCustomisedPersonTool(), Calls(service::endpoints::kCreateCustomisedPerson)}},
      {"delete_customised_person",
       {DeleteCustomisedPersonTool(), Calls(service::endpoints::kDeleteCustomisedPerson)}},
  };
}

}  // namespace tools
