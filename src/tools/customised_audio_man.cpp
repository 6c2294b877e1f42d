/*
 * Tool definitions and handlers for stock and customised voices. Every definition is a
 * compile-time constant joined in CustomisedAudioManTools to a Calls handler for one endpoint,
 * with no added members, so nothing here alters the client's arguments.
 */
#include "service/endpoints.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

// Stock voices page with "size"; the customised list further down takes "page_size", so the two
// parameter tables are not interchangeable.
constexpr Tool kListCommonAudio = WithLook({"list_common_audio", "获取公共声音列表", kPageAndSize},
                                           "公共声音列表", ToolEffect::kReadsOnly);

constexpr Param kCreateCustomisedAudioParams[] = {
    String("name").Required().Description("定制声音的名称"),
    String("url").Required().Description("音频文件的URL"),
    String("model_type").Description("模型类型"),
    String("text").Description("声音预览文本内容"),
    String("callback").Description("回调地址"),
};
constexpr Tool kCreateCustomisedAudio =
    WithLook({"create_customised_audio", "创建定制声音", kCreateCustomisedAudioParams}, "定制声音",
             ToolEffect::kCreates);

// Shared by the delete and the lookup tool, so a change here alters both definitions.
constexpr Param kCustomisedAudioIdParams[] = {
    String("id").Required().Description("定制声音的唯一标识"),
};
constexpr Tool kDeleteCustomisedAudio =
    WithLook({"delete_customised_audio", "删除定制声音", kCustomisedAudioIdParams}, "删除定制声音",
             ToolEffect::kDeletes);
// The registry key is "customised_audio" while clients see "get_customised_audio"; a lookup in the
// catalog must use the former.
constexpr Tool kGetCustomisedAudio =
    WithLook({"get_customised_audio", "获取定制声音详情", kCustomisedAudioIdParams}, "定制声音详情",
             ToolEffect::kReadsOnly);

constexpr Tool kListCustomisedAudio =
    WithLook({"list_customised_audio", "获取定制声音列表", kPageAndPageSize}, "定制声音列表",
             ToolEffect::kReadsOnly);

}  // namespace

Catalog CustomisedAudioManTools() {
  return {
      {"list_common_audio", {kListCommonAudio, Calls(service::endpoints::kListCommonAudio)}},
      {"create_customised_audio",
       {kCreateCustomisedAudio, Calls(service::endpoints::kCreateCustomisedAudio)}},
      {"delete_customised_audio",
       {kDeleteCustomisedAudio, Calls(service::endpoints::kDeleteCustomisedAudio)}},
      {"customised_audio", {kGetCustomisedAudio, Calls(service::endpoints::kCustomisedAudio)}},
      {"list_customised_audio",
       {kListCustomisedAudio, Calls(service::endpoints::kListCustomisedAudio)}},
  };
}

}  // namespace tools
