#include "service/endpoints.hpp"
#include "tools/catalog.hpp"

namespace tools {
namespace {

const mcp::Tool& CreateAudioTaskTool() {
  static const mcp::Tool tool = NewTool(
      "create_audio_task",
      {
          WithDescription("创建合成音频任务"),
          WithString("audio_man", {Required(), Description("音频合成任务的唯一标识")}),
          WithNumber("speed", {Required(), DefaultNumber(1), Description("音频播放速度")}),
          WithNumber("pitch", {DefaultNumber(1), Description("音频音调")}),
          WithObject("text",
                     {
                         Required(),
                         Description("合成的文本内容"),
                         Properties({
                             {"text", {{"type", "string"}, {"description", "合成的文本内容"}}},
                         }),
                     }),
          WithNumber("volume", {DefaultNumber(100), Description("音频音量")}),
          WithNumber("font_size", {DefaultNumber(64), Description("字体大小")}),
          WithNumber("width", {DefaultNumber(1000), Description("字幕宽度")}),
          WithNumber("height", {DefaultNumber(90), Description("字幕高度")}),
      });
  return tool;
}

const mcp::Tool& GetAudioTaskStateTool() {
  static const mcp::Tool tool =
      NewTool("get_audio_task_state",
              {
                  WithDescription("获取合成音频任务状态"),
                  WithString("task_id", {Required(), Description("音频合成任务的唯一标识")}),
              });
  return tool;
}

}  // namespace

ToolMapType AudioTools() {
  return {
      // "aigc_watermark" is always sent true, whatever the client gave for it.
      {"create_audio_task",
       {CreateAudioTaskTool(),
        Calls(service::endpoints::kCreateAudioTask, {{"aigc_watermark", true}})}},
      {"audio_task_state", {GetAudioTaskStateTool(), Calls(service::endpoints::kAudioTaskState)}},
  };
}

}  // namespace tools
