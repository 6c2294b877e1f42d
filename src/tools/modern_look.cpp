/*
 * Adds a short title and an effect to a tool definition by looking its name up in a constant
 * table. WithModernLook scans the rows in order and returns the amended tool; no state changes
 * between calls.
 */
#include "tools/modern_look.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tools {
namespace {

using mcp::ToolEffect;

// One row: the name is the lookup key, and the views point at string literals, which live as long
// as the program.
struct Look {
  std::string_view name;
  std::string_view title;  // the language of the descriptions
  ToolEffect effect;
};

// Kept beside the catalogs rather than in their rows while those rows are
// being reshaped; a tool's row and its look meet here by name only.
constexpr std::array<Look, 23> kLooks = {{
    {"create_audio_task", "合成音频", ToolEffect::kCreates},
    {"create_customised_audio", "定制声音", ToolEffect::kCreates},
    {"create_customised_person", "定制数字人", ToolEffect::kCreates},
    {"create_upload_url", "获取上传地址", ToolEffect::kCreates},
    {"create_video", "合成视频", ToolEffect::kCreates},
    {"customised_person", "定制数字人详情", ToolEffect::kReadsOnly},
    {"delete_customised_audio", "删除定制声音", ToolEffect::kDeletes},
    {"delete_customised_person", "删除定制数字人", ToolEffect::kDeletes},
    {"delete_file", "删除文件", ToolEffect::kDeletes},
    {"delete_video", "删除合成视频", ToolEffect::kDeletes},
    {"file_list", "文件列表", ToolEffect::kReadsOnly},
    {"font_List", "字体列表", ToolEffect::kReadsOnly},
    {"get_access_token", "访问令牌", ToolEffect::kReadsOnly},
    {"get_audio_task_state", "音频任务状态", ToolEffect::kReadsOnly},
    {"get_customised_audio", "定制声音详情", ToolEffect::kReadsOnly},
    {"get_user_duration", "Orvane豆余额", ToolEffect::kReadsOnly},
    {"get_user_info", "用户信息", ToolEffect::kReadsOnly},
    {"list_common_audio", "公共声音列表", ToolEffect::kReadsOnly},
    {"list_common_dp", "公共数字人列表", ToolEffect::kReadsOnly},
    {"list_customised_audio", "定制声音列表", ToolEffect::kReadsOnly},
    {"list_customised_person", "定制数字人列表", ToolEffect::kReadsOnly},
    {"video", "合成视频详情", ToolEffect::kReadsOnly},
    {"video_list", "合成视频列表", ToolEffect::kReadsOnly},
}};

}  // namespace

// Takes the tool by value, so the edits land on its own copy. For example, "delete_file" comes
// back titled 删除文件 with the effect kDeletes.
mcp::Tool WithModernLook(mcp::Tool tool) {
  // The match is exact and case-sensitive: "font_List" is found, "font_list" is not. The names are
  // the tools' own, so the registry key "audio_task_state" finds nothing either.
  auto look = std::find_if(kLooks.begin(), kLooks.end(),
                           [&tool](const Look& entry) { return entry.name == tool.name; });
  if (look == kLooks.end()) return tool;
  tool.title = look->title;
  tool.effect = look->effect;
  return tool;
}

}  // namespace tools
