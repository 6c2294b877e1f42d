#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Param kCreateCustomisedAudioParams[] = {
    String("name").Required().Description("定制声音的名称"),
    String("url").Required().Description("音频文件的URL"),
    String("model_type").Description("模型类型"),
    String("text").Description("声音预览文本内容"),
    String("callback").Description("回调地址"),
};

constexpr Param kCustomisedAudioIdParams[] = {
    String("id").Required().Description("定制声音的唯一标识"),
};

constexpr ToolRow kRows[] = {
    {.tool = {.name = "list_common_audio",
              .description = "获取公共声音列表",
              .params = kPageAndSize,
              .title = "公共声音列表",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kListCommonAudio},
    {.tool = {.name = "create_customised_audio",
              .description = "创建定制声音",
              .params = kCreateCustomisedAudioParams,
              .title = "定制声音",
              .effect = ToolEffect::kCreates},
     .endpoint = &endpoints::kCreateCustomisedAudio},
    {.tool = {.name = "delete_customised_audio",
              .description = "删除定制声音",
              .params = kCustomisedAudioIdParams,
              .title = "删除定制声音",
              .effect = ToolEffect::kDeletes},
     .endpoint = &endpoints::kDeleteCustomisedAudio},
    {.tool = {.name = "get_customised_audio",
              .description = "获取定制声音详情",
              .params = kCustomisedAudioIdParams,
              .title = "定制声音详情",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kCustomisedAudio},
    {.tool = {.name = "list_customised_audio",
              .description = "获取定制声音列表",
              .params = kPageAndPageSize,
              .title = "定制声音列表",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kListCustomisedAudio},
};

}  // namespace

std::span<const ToolRow> CustomisedAudioManTools() {
  return kRows;
}

}  // namespace tools
