/*
 * Ties tool names to the HTTP method and path their calls must arrive at, as constants that the
 * test cases copy into their sent and fit cases. The method also steers the check in
 * ExpectSentUnchanged: "GET" compares the query string, and anything else compares the body and
 * its content type. The fixture aliases at the end all name one class, so the suites share set-up
 * and helpers and differ only in the name they are reported under.
 */
#pragma once

// The tools the tools tests call, each with the endpoint it must reach, and
// the fixture each family of tools is tested under (so that a test's name
// tells its family).

#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {

// The account.
inline const Endpoint kUserInfo{"get_user_info", "GET", "/open/v1/user_info"};
inline const Endpoint kUserDuration{"get_user_duration", "GET", "/open/v1/user_duration"};
// The capital L belongs to the tool name alone; the path is all lower case. Tool names go into the
// call exactly as written here.
inline const Endpoint kFontList{"font_List", "GET", "/open/v1/font_list"};

// Uploaded files.
inline const Endpoint kUploadUrl{"create_upload_url", "GET", "/open/v1/common/create_upload_url"};
// Listing goes by POST here, so the arguments are expected in the body rather than in the query.
inline const Endpoint kFileList{"file_list", "POST", "/open/v1/common/file_list"};
inline const Endpoint kDeleteFile{"delete_file", "POST", "/open/v1/common/delete_file"};

// Digital persons.
inline const Endpoint kListCommonPersons{"list_common_dp", "GET", "/open/v1/list_common_dp"};
inline const Endpoint kCreatePerson{"create_customised_person", "POST",
                                    "/open/v1/create_customised_person"};
inline const Endpoint kDeletePerson{"delete_customised_person", "POST",
                                    "/open/v1/delete_customised_person"};
// Reading one person is a GET, while creating, deleting and listing the customised ones are POSTs.
inline const Endpoint kGetPerson{"customised_person", "GET", "/open/v1/customised_person"};
inline const Endpoint kListCustomisedPersons{"list_customised_person", "POST",
                                             "/open/v1/list_customised_person"};

// Voices.
inline const Endpoint kListCommonVoices{"list_common_audio", "GET", "/open/v1/list_common_audio"};
inline const Endpoint kCreateVoice{"create_customised_audio", "POST",
                                   "/open/v1/create_customised_audio"};
inline const Endpoint kDeleteVoice{"delete_customised_audio", "POST",
                                   "/open/v1/delete_customised_audio"};
// The tool name has a "get_" that the path lacks, so a path cannot be derived from its tool's
// name.
inline const Endpoint kGetVoice{"get_customised_audio", "GET", "/open/v1/customised_audio"};
inline const Endpoint kListCustomisedVoices{"list_customised_audio", "POST",
                                            "/open/v1/list_customised_audio"};

// Videos.
inline const Endpoint kCreateVideo{"create_video", "POST", "/open/v1/create_video"};
inline const Endpoint kDeleteVideo{"delete_video", "POST", "/open/v1/delete_video"};
inline const Endpoint kVideo{"video", "GET", "/open/v1/video"};
inline const Endpoint kVideoList{"video_list", "POST", "/open/v1/video_list"};

// Speech.
inline const Endpoint kCreateAudioTask{"create_audio_task", "POST", "/open/v1/create_audio_task"};
// A state query, yet a POST: the task id travels in the body.
inline const Endpoint kAudioTaskState{"get_audio_task_state", "POST", "/open/v1/audio_task_state"};

using AccountToolsTest = ToolsE2ETest;
using FileToolsTest = ToolsE2ETest;
using PersonToolsTest = ToolsE2ETest;
using VoiceToolsTest = ToolsE2ETest;
using VideoToolsTest = ToolsE2ETest;
using AudioToolsTest = ToolsE2ETest;

}  // namespace e2e
