#include "service/endpoints.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

const mcp::Tool& ListCommonAudioTool() {
  static const mcp::Tool tool = NewTool(
      "list_common_audio", {
                               WithDescription("获取公共声音列表"),
                               WithNumber("page", {DefaultNumber(1), Description("页码")}),
                               WithNumber("size", {DefaultNumber(10), Description("每页数量")}),
                           });
  return tool;
}

const mcp::Tool& CreateCustomisedAudioManTool() {
  static const mcp::Tool tool =
      NewTool("create_customised_audio",
              {
                  WithDescription("创建定制声音"),
                  WithString("name", {Required(), Description("定制声音的名称")}),
                  WithString("url", {Required(), Description("音频文件的URL")}),
                  WithString("model_type", {Description("模型类型")}),
                  WithString("text", {Description("声音预览文本内容")}),
                  WithString("callback", {Description("回调地址")}),
              });
  return tool;
}

const mcp::Tool& DeleteCustomisedAudioManTool() {
  static const mcp::Tool tool =
      NewTool("delete_customised_audio",
              {
                  WithDescription("删除定制声音"),
                  WithString("id", {Required(), Description("定制声音的唯一标识")}),
              });
  return tool;
}

const mcp::Tool& GetCustomisedAudioManTool() {
  static const mcp::Tool tool = NewTool(
      "get_customised_audio", {
                                  WithDescription("获取定制声音详情"),
                                  WithString("id", {Required(), Description("定制声音的唯一标识")}),
                              });
  return tool;
}

const mcp::Tool& ListCustomisedAudioManTool() {
  static const mcp::Tool tool =
      NewTool("list_customised_audio",
              {
                  WithDescription("获取定制声音列表"),
                  WithNumber("page", {DefaultNumber(1), Description("页码")}),
                  WithNumber("page_size", {DefaultNumber(10), Description("每页数量")}),
              });
  return tool;
}

}  // namespace

ToolMapType CustomisedAudioManTools() {
  return {
      {"list_common_audio", {ListCommonAudioTool(), Calls(service::endpoints::kListCommonAudio)}},
      {"create_customised_audio",
       {CreateCustomisedAudioManTool(), Calls(service::endpoints::kCreateCustomisedAudio)}},
      {"delete_customised_audio",
       {DeleteCustomisedAudioManTool(), Calls(service::endpoints::kDeleteCustomisedAudio)}},
      {"customised_audio",
       {GetCustomisedAudioManTool(), Calls(service::endpoints::kCustomisedAudio)}},
      {"list_customised_audio",
       {ListCustomisedAudioManTool(), Calls(service::endpoints::kListCustomisedAudio)}},
  };
}

}  // namespace tools
