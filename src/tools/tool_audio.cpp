/*
 * Speech synthesis tools in definition-and-handler pairs. Each definition is built on first use
 * and kept in a function-local static; each handler names a service method by member pointer and
 * lets CallEndpoint run it with the request's arguments.
 */
#include "tools/tool_audio.hpp"

#include "service/open_api_service.hpp"
#include "tools/tool_handler.hpp"

namespace tools {

using mcp::DefaultNumber;
using mcp::Description;
using mcp::NewTool;
using mcp::Properties;
using mcp::Required;
using mcp::WithDescription;
using mcp::WithNumber;
using mcp::WithObject;
using mcp::WithString;

// The definition is a static, so the reference returned stays valid until the program ends and
// every caller sees the same object.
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

mcp::ToolResponse CreateAudioTaskFunc(const orvane::CallContext& ctx,
                                      const mcp::CallToolRequest& request) {
  // Merged into a new local value, since the request is const. CallEndpoint gets only a pointer to
  // it, so the local has to outlive that call.
  const mcp::Json arguments = ArgumentsWith(request, {{"aigc_watermark", true}});
  return CallEndpoint(ctx, &service::OrvaneOpenApiService::CreateAudioTask, &arguments);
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

mcp::ToolResponse GetAudioTaskStateFunc(const orvane::CallContext& ctx,
                                        const mcp::CallToolRequest& request) {
  // Nothing is added here, so the request's own arguments are passed on and no merged value is
  // needed.
  return CallEndpoint(ctx, &service::OrvaneOpenApiService::GetAudioTaskState, ArgumentsOf(request));
}

}  // namespace tools
