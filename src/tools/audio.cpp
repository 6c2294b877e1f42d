#include "tools/catalog.hpp"

namespace tools {
namespace {

constexpr Param kCreateAudioTaskParams[] = {
    String("audio_man").Required().Description("音频合成任务的唯一标识"),
    Number("speed").Required().Description("音频播放速度").Default("1"),
    Number("pitch").Description("音频音调").Default("1"),
    Object("text")
        .Required()
        .Description("合成的文本内容")
        .Properties(R"("text":{"description":"合成的文本内容","type":"string"})"),
    Number("volume").Description("音频音量").Default("100"),
    Number("font_size").Description("字体大小").Default("64"),
    Number("width").Description("字幕宽度").Default("1000"),
    Number("height").Description("字幕高度").Default("90"),
};
// "aigc_watermark" is always sent true, whatever the client gave for it.
constexpr Added kWatermarked[] = {{"aigc_watermark", "true"}};

constexpr Param kGetAudioTaskStateParams[] = {
    String("task_id").Required().Description("音频合成任务的唯一标识"),
};

// One tool a line: {name, description, parameters, title, effect}, endpoint, added members.
// clang-format off
constexpr ToolRow kRows[] = {
    {{"create_audio_task", "创建合成音频任务", kCreateAudioTaskParams, "合成音频", kCreates}, &kCreateAudioTask, kWatermarked},
    {{"get_audio_task_state", "获取合成音频任务状态", kGetAudioTaskStateParams, "音频任务状态", kReadsOnly}, &kAudioTaskState},
};
// clang-format on

}  // namespace

std::span<const ToolRow> AudioTools() {
  return kRows;
}

}  // namespace tools
