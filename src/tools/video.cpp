#include "service/endpoints.hpp"
#include "tools/catalog.hpp"
#include "tools/video_schema.hpp"

namespace tools {
namespace {

const mcp::Tool& CreateVideoTool() {
  static const mcp::Tool tool = NewTool(
      "create_video",
      {
          WithDescription("创建合成视频任务"),
          WithObject("person", {Required(), Description("数字人配置"), Properties(PersonSchema())}),
          WithObject("audio", {Required(), Description("音频配置"), Properties(AudioSchema())}),
          WithString("bg_color", {DefaultString("#EDEDED"), Description("背景颜色，例：#EDEDED")}),
          WithObject("bg", {Description("背景配置"), Properties(BgSchema())}),
          WithObject("subtitle_config",
                     {Description("字幕配置"), Properties(SubtitleConfigSchema())}),
          WithNumber("screen_width", {Required(), DefaultNumber(1080), Description("屏幕宽度")}),
          WithNumber("screen_height", {Required(), DefaultNumber(1920), Description("屏幕高度")}),
      });
  return tool;
}

const mcp::Tool& DeleteVideoTool() {
  static const mcp::Tool tool =
      NewTool("delete_video", {
                                  WithDescription("删除合成视频"),
                                  WithString("id", {Required(), Description("视频唯一标识")}),
                              });
  return tool;
}

const mcp::Tool& VideoTool() {
  static const mcp::Tool tool =
      NewTool("video", {
                           WithDescription("获取合成视频详情"),
                           WithString("id", {Required(), Description("视频唯一标识")}),
                       });
  return tool;
}

const mcp::Tool& VideoListTool() {
  static const mcp::Tool tool = NewTool(
      "video_list", {
                        WithDescription("获取合成视频列表"),
                        WithNumber("page", {DefaultNumber(1), Description("页码")}),
                        WithNumber("page_size", {DefaultNumber(10), Description("每页数量")}),
                    });
  return tool;
}

}  // namespace

ToolMapType VideoTools() {
  return {
      {"video", {VideoTool(), Calls(service::endpoints::kVideo)}},
      {"video_list", {VideoListTool(), Calls(service::endpoints::kVideoList)}},
      // The compliance watermark is asked for at the top level of the request;
      // the entries of the same names inside "person" stay as the client sent them.
      {"create_video",
       {CreateVideoTool(),
        Calls(service::endpoints::kCreateVideo,
              {{"add_compliance_watermark", true}, {"compliance_watermark_position", 0}})}},
      {"delete_video", {DeleteVideoTool(), Calls(service::endpoints::kDeleteVideo)}},
  };
}

}  // namespace tools
