#include "tools/registry.hpp"

#include "tools/tool_audio.hpp"
#include "tools/tool_common_function.hpp"
#include "tools/tool_customised_audio_man.hpp"
#include "tools/tool_customised_person.hpp"
#include "tools/tool_file_manage.hpp"
#include "tools/tool_video.hpp"

namespace tools {

const ToolMapType& ToolMap() {
  // Four keys differ from their tool's name; the key only holds the entry, the
  // server registers and calls every tool under its name.
  static const ToolMapType map = {
      {"access_token", {GetAccessTokenTool(), GetAccessTokenFunc}},
      {"get_user_info", {UserInfoTool(), UserInfoFunc}},
      {"get_user_duration", {UserDurationTool(), UserDurationFunc}},
      {"font_list", {FontListTool(), FontListFunc}},
      {"video", {VideoTool(), VideoFunc}},
      {"video_list", {VideoListTool(), VideoListFunc}},
      {"create_video", {CreateVideoTool(), CreateVideoFunc}},
      {"delete_video", {DeleteVideoTool(), DeleteVideoFunc}},
      {"create_audio_task", {CreateAudioTaskTool(), CreateAudioTaskFunc}},
      {"audio_task_state", {GetAudioTaskStateTool(), GetAudioTaskStateFunc}},
      {"list_common_dp", {ListCommonDigitalPersonTool(), ListCommonDigitalPersonFunc}},
      {"customised_person", {GetCustomisedPersonTool(), GetCustomisedPersonFunc}},
      {"list_customised_person", {ListCustomisedPersonTool(), ListCustomisedPersonFunc}},
      {"create_customised_person", {CreateCustomisedPersonTool(), CreateCustomisedPersonFunc}},
      {"delete_customised_person", {DeleteCustomisedPersonTool(), DeleteCustomisedPersonFunc}},
      {"list_common_audio", {ListCommonAudioTool(), ListCommonAudioFunc}},
      {"create_customised_audio", {CreateCustomisedAudioManTool(), CreateCustomisedAudioManFunc}},
      {"delete_customised_audio", {DeleteCustomisedAudioManTool(), DeleteCustomisedAudioManFunc}},
      {"customised_audio", {GetCustomisedAudioManTool(), GetCustomisedAudioManFunc}},
      {"list_customised_audio", {ListCustomisedAudioManTool(), ListCustomisedAudioManFunc}},
      {"create_upload_url", {CreateUploadUrlTool(), CreateUploadUrlFunc}},
      {"file_list", {FileListTool(), FileListFunc}},
      {"delete_file", {DeleteFileTool(), DeleteFileFunc}},
  };
  return map;
}

}  // namespace tools
