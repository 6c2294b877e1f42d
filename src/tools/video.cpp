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

// One tool a line: {name, description, parameters, title, effect}, endpoint, added members.
// clang-format off
constexpr ToolRow kRows[] = {
    {{"video", "获取合成视频详情", kVideoIdParams, "合成视频详情", kReadsOnly}, &kVideo},
    {{"video_list", "获取合成视频列表", kPageAndPageSize, "合成视频列表", kReadsOnly}, &kVideoList},
    {{"create_video", "创建合成视频任务", kCreateVideoParams, "合成视频", kCreates}, &kCreateVideo, kComplianceWatermark},
    {{"delete_video", "删除合成视频", kVideoIdParams, "删除合成视频", kDeletes}, &kDeleteVideo},
};
// clang-format on

}  // namespace

std::span<const ToolRow> VideoTools() {
  return kRows;
}

}  // namespace tools
