/*
 * Declares the custom voice tools as constant rows, each joining a tool definition to the endpoint
 * its calls go to. The rows set no answer of their own, so HandlerOf builds their handlers from
 * the endpoints.
 */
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

// Shared by the delete and the get row, so a change here alters both tools.
constexpr Param kCustomisedAudioIdParams[] = {
    String("id").Required().Description("定制声音的唯一标识"),
};

// One tool a line: {name, description, parameters, title, effect}, endpoint, added members.
// clang-format off
constexpr ToolRow kRows[] = {
    {{"list_common_audio", "获取公共声音列表", kPageAndSize, "公共声音列表", kReadsOnly}, &kListCommonAudio},
    {{"create_customised_audio", "创建定制声音", kCreateCustomisedAudioParams, "定制声音", kCreates}, &kCreateCustomisedAudio},
    {{"delete_customised_audio", "删除定制声音", kCustomisedAudioIdParams, "删除定制声音", kDeletes}, &kDeleteCustomisedAudio},
    {{"get_customised_audio", "获取定制声音详情", kCustomisedAudioIdParams, "定制声音详情", kReadsOnly}, &kCustomisedAudio},
    {{"list_customised_audio", "获取定制声音列表", kPageAndPageSize, "定制声音列表", kReadsOnly}, &kListCustomisedAudio},
};
// clang-format on

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const ToolRow> CustomisedAudioManTools() {
  return kRows;
}

}  // namespace tools
