#pragma once

#include <string_view>

namespace tools {

// The inner schemas of the four object parameters of "create_video", written
// out as the client receives them: compact, members sorted at every level,
// one member per line. They only inform the client: nothing is checked
// against them.

// The "required" marks sit inside the property schemas, not on the object.
inline constexpr std::string_view kPersonSchema =
    R"("add_compliance_watermark":{"default":false,"description":"是否添加水印","type":"boolean"},)"
    R"("backway":{"default":1,"description":"指定数字人驱动到素材末尾的播放顺序，1正放，2倒放","type":"number"},)"
    R"("compliance_watermark_position":{"default":0,"description":"水印添加位置，0左上，1右上，2左下，3右下","type":"number"},)"
    R"("drive_mode":{"default":"","description":"驱动模式。支持正常顺序驱动，和随机帧动作驱动random。默认正常顺序驱动","type":"string"},)"
    R"("figure_type":{"default":"","description":"数字人类型。若使用公共数字人必需传该参数。","type":"string"},)"
    R"("height":{"default":1920,"description":"数字人高度，推荐为1920","required":["height"],"type":"number"},)"
    R"("id":{"description":"数字人唯一标识","required":["id"],"type":"string"},)"
    R"("is_rgba_mode":{"default":false,"description":"是否驱动四通道webm视频","type":"boolean"},)"
    R"("width":{"default":1080,"description":"数字人宽度，推荐为1080","required":["width"],"type":"number"},)"
    R"("x":{"default":0,"description":"数字人X坐标，推荐为0","required":["x"],"type":"number"},)"
    R"("y":{"default":480,"description":"数字人Y坐标，推荐为480","required":["y"],"type":"number"})";

// "type" and "volume" are called mandatory in their descriptions, yet no
// "required" array lists them. The "tts" fragment's numbers: whole ones are
// integers, 0.5 a fraction, exactly as declared.
inline constexpr std::string_view kAudioSchema =
    R"("language":{"default":"cn","description":"音频语言，默认为cn","type":"string"},)"
    R"("tts":{"description":"TTS配置","properties":{)"
    R"("audio_man":{"description":"音频人声标识","type":"string"},)"
    R"("speed":{"default":1,"description":"TTS语速","maximum":2,"minimum":0.5,"type":"number"},)"
    R"("text":{"description":"TTS文本，字符串数组，所有内容放到一个字符串上面。使用标点符号分割就行，不用分多个字符串","items":{"type":"string"},"type":"array"})"
    R"(},"required":["text","speed","audio_man"],"type":"object"},)"
    R"("type":{"default":"tts","description":"音频类型，必填参数","enum":["tts","audio"],"type":"string"},)"
    R"("volume":{"default":100,"description":"音频音量，必填参数","maximum":100,"minimum":1,"type":"number"},)"
    R"("wav_url":{"default":"","description":"音频文件URL","type":"string"})";

inline constexpr std::string_view kBgSchema =
    R"("height":{"default":1920,"description":"背景高度","type":"number"},)"
    R"("src_url":{"description":"背景图片URL","type":"string"},)"
    R"("width":{"default":1080,"description":"背景宽度","type":"number"},)"
    R"("x":{"default":0,"description":"背景X坐标","type":"number"},)"
    R"("y":{"default":0,"description":"背景Y坐标","type":"number"})";

inline constexpr std::string_view kSubtitleConfigSchema =
    R"("color":{"default":"#000000","description":"字幕颜色","type":"string"},)"
    R"("font_id":{"description":"字幕字体ID","type":"string"},)"
    R"("font_size":{"default":64,"description":"字幕字体大小","type":"number"},)"
    R"("height":{"default":200,"description":"字幕高度","type":"number"},)"
    R"("show":{"default":false,"description":"是否显示字幕","type":"boolean"},)"
    R"("stroke_color":{"default":"#FFFFFF","description":"字幕描边颜色","type":"string"},)"
    R"("stroke_width":{"default":7,"description":"字幕描边宽度","type":"number"},)"
    R"("width":{"default":1000,"description":"字幕宽度","type":"number"},)"
    R"("x":{"default":31,"description":"字幕X坐标","type":"number"},)"
    R"("y":{"default":1521,"description":"字幕Y坐标","type":"number"})";

}  // namespace tools
