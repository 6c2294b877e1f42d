/*
 * Builds the nested JSON schemas for the person, audio, background and subtitle settings of a
 * video. Each is made once, on first use, and handed out by reference, so callers share one
 * unchanging object. The audio schema embeds the TTS schema; the others stand alone. Nothing here
 * checks a value against them.
 */
#include "tools/video_schema.hpp"

namespace tools {
namespace {

using Json = mcp::Json;

// Whole numbers are written as integers and fractions as doubles so that the
// client reads 480 and 0.5, exactly as declared.

const Json& TtsSchema() {
  // Braces decide the JSON shape: a list made up of pairs that start with a string becomes an
  // object. That is why "items" needs double braces; {"type", "string"} alone would become an
  // array of two strings.
  static const Json schema = {
      {"text",
       {{"type", "array"},
        {"items", {{"type", "string"}}},
        {"description",
         "TTS文本，字符串数组，所有内容放到一个字符串上面。"
         "使用标点符号分割就行，不用分多个字符串"}}},
      {"speed",
       {{"type", "number"},
        {"default", 1},
        {"minimum", 0.5},
        {"maximum", 2},
        {"description", "TTS语速"}}},
      {"audio_man", {{"type", "string"}, {"description", "音频人声标识"}}},
  };
  return schema;
}

}  // namespace

// The properties marked required are id, x, y, width and height. Of these only id has no default,
// as no general value could name a figure. The unmarked properties all carry a default.
// Json::array spells out that a mark is a list, rather than leaving it to how nested braces are
// read.
const Json& PersonSchema() {
  // The "required" marks sit inside the property schemas, not on the object.
  static const Json schema = {
      {"id",
       {{"type", "string"}, {"description", "数字人唯一标识"}, {"required", Json::array({"id"})}}},
      {"x",
       {{"type", "number"},
        {"default", 0},
        {"description", "数字人X坐标，推荐为0"},
        {"required", Json::array({"x"})}}},
      {"y",
       {{"type", "number"},
        {"default", 480},
        {"description", "数字人Y坐标，推荐为480"},
        {"required", Json::array({"y"})}}},
      {"width",
       {{"type", "number"},
        {"default", 1080},
        {"description", "数字人宽度，推荐为1080"},
        {"required", Json::array({"width"})}}},
      {"height",
       {{"type", "number"},
        {"default", 1920},
        {"description", "数字人高度，推荐为1920"},
        {"required", Json::array({"height"})}}},
      {"drive_mode",
       {{"type", "string"},
        {"default", ""},
        {"description", "驱动模式。支持正常顺序驱动，和随机帧动作驱动random。默认正常顺序驱动"}}},
      {"figure_type",
       {{"type", "string"},
        {"default", ""},
        {"description", "数字人类型。若使用公共数字人必需传该参数。"}}},
      {"backway",
       {{"type", "number"},
        {"default", 1},
        {"description", "指定数字人驱动到素材末尾的播放顺序，1正放，2倒放"}}},
      {"is_rgba_mode",
       {{"type", "boolean"}, {"default", false}, {"description", "是否驱动四通道webm视频"}}},
      {"add_compliance_watermark",
       {{"type", "boolean"}, {"default", false}, {"description", "是否添加水印"}}},
      {"compliance_watermark_position",
       {{"type", "number"},
        {"default", 0},
        {"description", "水印添加位置，0左上，1右上，2左下，3右下"}}},
  };
  return schema;
}

// Calling TtsSchema inside the initializer builds that schema first if needed, so no order of
// static initialization matters. The result is copied in under "properties", and here "required"
// does sit on the object, beside it. The default volume of 100 is also the maximum, and 0 lies
// below the declared minimum of 1.
const Json& AudioSchema() {
  // "type" and "volume" are called mandatory in their descriptions, yet no
  // "required" array lists them.
  static const Json schema = {
      {"tts",
       {{"type", "object"},
        {"properties", TtsSchema()},
        {"required", Json::array({"text", "speed", "audio_man"})},
        {"description", "TTS配置"}}},
      {"wav_url", {{"type", "string"}, {"default", ""}, {"description", "音频文件URL"}}},
      {"type",
       {{"type", "string"},
        {"default", "tts"},
        {"enum", Json::array({"tts", "audio"})},
        {"description", "音频类型，必填参数"}}},
      {"volume",
       {{"type", "number"},
        {"default", 100},
        {"minimum", 1},
        {"maximum", 100},
        {"description", "音频音量，必填参数"}}},
      {"language", {{"type", "string"}, {"default", "cn"}, {"description", "音频语言，默认为cn"}}},
  };
  return schema;
}

// The defaults place the background at 0,0 with a size of 1080 by 1920, the same size as the
// default screen of create_video. The image URL has no default.
const Json& BgSchema() {
  static const Json schema = {
      {"src_url", {{"type", "string"}, {"description", "背景图片URL"}}},
      {"x", {{"type", "number"}, {"default", 0}, {"description", "背景X坐标"}}},
      {"y", {{"type", "number"}, {"default", 0}, {"description", "背景Y坐标"}}},
      {"width", {{"type", "number"}, {"default", 1080}, {"description", "背景宽度"}}},
      {"height", {{"type", "number"}, {"default", 1920}, {"description", "背景高度"}}},
  };
  return schema;
}

// The default box ends at x 31 + 1000 = 1031 and y 1521 + 200 = 1721, inside a 1080 by 1920
// screen. Subtitles are declared as hidden unless "show" is set, and font_id has no default.
const Json& SubtitleConfigSchema() {
  static const Json schema = {
      {"x", {{"type", "number"}, {"default", 31}, {"description", "字幕X坐标"}}},
      {"y", {{"type", "number"}, {"default", 1521}, {"description", "字幕Y坐标"}}},
      {"show", {{"type", "boolean"}, {"default", false}, {"description", "是否显示字幕"}}},
      {"width", {{"type", "number"}, {"default", 1000}, {"description", "字幕宽度"}}},
      {"height", {{"type", "number"}, {"default", 200}, {"description", "字幕高度"}}},
      {"font_size", {{"type", "number"}, {"default", 64}, {"description", "字幕字体大小"}}},
      {"color", {{"type", "string"}, {"default", "#000000"}, {"description", "字幕颜色"}}},
      {"font_id", {{"type", "string"}, {"description", "字幕字体ID"}}},
      {"stroke_color",
       {{"type", "string"}, {"default", "#FFFFFF"}, {"description", "字幕描边颜色"}}},
      {"stroke_width", {{"type", "number"}, {"default", 7}, {"description", "字幕描边宽度"}}},
  };
  return schema;
}

}  // namespace tools
