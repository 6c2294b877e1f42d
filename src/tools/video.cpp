/*
 * Describes the video tools in compile-time tables and joins each to its endpoint in a catalog
 * keyed by tool name. The parameter tables feed the tool constants, and VideoTools pairs those
 * with the calls that serve them.
 */
#include "service/endpoints.hpp"
#include "tools/catalog.hpp"
#include "tools/video_schema.hpp"

namespace tools {
namespace {

// Default takes JSON text, so the colour carries its own quotes inside the raw string while 1080
// and 1920 stand bare.
constexpr Param kCreateVideoParams[] = {
    Object("person").Required().Description("数字人配置").Properties(kPersonSchema),
    Object("audio").Required().Description("音频配置").Properties(kAudioSchema),
    String("bg_color").Description("背景颜色，例：#EDEDED").Default(R"("#EDEDED")"),
    Object("bg").Description("背景配置").Properties(kBgSchema),
    Object("subtitle_config").Description("字幕配置").Properties(kSubtitleConfigSchema),
    Number("screen_width").Required().Description("屏幕宽度").Default("1080"),
    Number("screen_height").Required().Description("屏幕高度").Default("1920"),
};
constexpr Tool kCreateVideo = WithLook({"create_video", "创建合成视频任务", kCreateVideoParams},
                                       "合成视频", ToolEffect::kCreates);

// Shared by delete_video and video, so a change here alters both tools.
constexpr Param kVideoIdParams[] = {
    String("id").Required().Description("视频唯一标识"),
};
constexpr Tool kDeleteVideo = WithLook({"delete_video", "删除合成视频", kVideoIdParams},
                                       "删除合成视频", ToolEffect::kDeletes);
constexpr Tool kVideo =
    WithLook({"video", "获取合成视频详情", kVideoIdParams}, "合成视频详情", ToolEffect::kReadsOnly);

constexpr Tool kVideoList = WithLook({"video_list", "获取合成视频列表", kPageAndPageSize},
                                     "合成视频列表", ToolEffect::kReadsOnly);

}  // namespace

// Each key repeats the name inside its tool constant; rename both together. Only create_video
// passes extra entries to Calls.
Catalog VideoTools() {
  return {
      {"video", {kVideo, Calls(service::endpoints::kVideo)}},
      {"video_list", {kVideoList, Calls(service::endpoints::kVideoList)}},
      // The compliance watermark is asked for at the top level of the request;
      // the entries of the same names inside "person" stay as the client sent them.
      {"create_video",
       {kCreateVideo,
        Calls(service::endpoints::kCreateVideo,
              {{"add_compliance_watermark", true}, {"compliance_watermark_position", 0}})}},
      {"delete_video", {kDeleteVideo, Calls(service::endpoints::kDeleteVideo)}},
  };
}

}  // namespace tools
