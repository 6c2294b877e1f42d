#include "tools/catalog.hpp"
#include "tools/video_schema.hpp"

namespace tools {
namespace {

constexpr Param kCreateVideoParams[] = {
    Object("person").Required().Description("数字人配置").Properties(kPersonSchema),
    Object("audio").Required().Description("音频配置").Properties(kAudioSchema),
    String("bg_color").Description("背景颜色，例：#EDEDED").Default(R"("#EDEDED")"),
    Object("bg").Description("背景配置").Properties(kBgSchema),
    Object("subtitle_config").Description("字幕配置").Properties(kSubtitleConfigSchema),
    Number("screen_width").Required().Description("屏幕宽度").Default("1080"),
    Number("screen_height").Required().Description("屏幕高度").Default("1920"),
};
// The compliance watermark is asked for at the top level of the request; the
// entries of the same names inside "person" stay as the client sent them.
constexpr Added kComplianceWatermark[] = {
    {"add_compliance_watermark", "true"},
    {"compliance_watermark_position", "0"},
};

constexpr Param kVideoIdParams[] = {
    String("id").Required().Description("视频唯一标识"),
};

constexpr ToolRow kRows[] = {
    {.tool = {.name = "video",
              .description = "获取合成视频详情",
              .params = kVideoIdParams,
              .title = "合成视频详情",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kVideo},
    {.tool = {.name = "video_list",
              .description = "获取合成视频列表",
              .params = kPageAndPageSize,
              .title = "合成视频列表",
              .effect = ToolEffect::kReadsOnly},
     .endpoint = &endpoints::kVideoList},
    {.tool = {.name = "create_video",
              .description = "创建合成视频任务",
              .params = kCreateVideoParams,
              .title = "合成视频",
              .effect = ToolEffect::kCreates},
     .endpoint = &endpoints::kCreateVideo,
     .adds = kComplianceWatermark},
    {.tool = {.name = "delete_video",
              .description = "删除合成视频",
              .params = kVideoIdParams,
              .title = "删除合成视频",
              .effect = ToolEffect::kDeletes},
     .endpoint = &endpoints::kDeleteVideo},
};

}  // namespace

std::span<const ToolRow> VideoTools() {
  return kRows;
}

}  // namespace tools
