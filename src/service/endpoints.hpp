#pragma once

// Every endpoint of the open API this server calls, by family.

#include "model/account.hpp"
#include "model/audio.hpp"
#include "model/customised_audio_man.hpp"
#include "model/customised_person.hpp"
#include "model/file_manage.hpp"
#include "model/video.hpp"
#include "service/endpoint.hpp"

namespace service::endpoints {

inline constexpr Endpoint kAccessToken{.method = "POST",
                                       .path = "/open/v1/access_token",
                                       .reply = model::GetAccessTokenData,
                                       .secret = true};

// Account
inline constexpr Endpoint kUserInfo{.method = "GET",
                                    .path = "/open/v1/user_info",
                                    .reply = model::GetUserInfoData,
                                    .takes_arguments = false};
inline constexpr Endpoint kUserDuration{.method = "GET",
                                        .path = "/open/v1/user_duration",
                                        .reply = model::GetUserDurationData,
                                        .takes_arguments = false};
inline constexpr Endpoint kFontList{.method = "GET",
                                    .path = "/open/v1/font_list",
                                    .reply = model::FontListResp,
                                    .into = "data",
                                    .takes_arguments = false};

// Speech synthesis
inline constexpr Endpoint kCreateAudioTask{.method = "POST",
                                           .path = "/open/v1/create_audio_task",
                                           .reply = model::CreateAudioTaskResp,
                                           .into = "data"};
inline constexpr Endpoint kAudioTaskState{
    .method = "POST", .path = "/open/v1/audio_task_state", .reply = model::GetAudioTaskStateResp};

// Voices
inline constexpr Endpoint kListCommonAudio{.method = "GET",
                                           .path = "/open/v1/list_common_audio",
                                           .reply = model::ListCommonAudioManResp,
                                           .into = "data"};
inline constexpr Endpoint kCreateCustomisedAudio{.method = "POST",
                                                 .path = "/open/v1/create_customised_audio",
                                                 .reply = model::CreateCustomisedAudioManResp,
                                                 .into = "data"};
inline constexpr Endpoint kDeleteCustomisedAudio{.method = "POST",
                                                 .path = "/open/v1/delete_customised_audio",
                                                 .reply = model::DeleteCustomisedAudioManResp,
                                                 .into = "msg"};
inline constexpr Endpoint kCustomisedAudio{.method = "GET",
                                           .path = "/open/v1/customised_audio",
                                           .reply = model::GetCustomisedAudioManResp,
                                           .into = "data"};
inline constexpr Endpoint kListCustomisedAudio{.method = "POST",
                                               .path = "/open/v1/list_customised_audio",
                                               .reply = model::ListCustomisedAudioManResp,
                                               .into = "data"};

// Digital persons
inline constexpr Endpoint kListCommonDp{.method = "GET",
                                        .path = "/open/v1/list_common_dp",
                                        .reply = model::ListCommonDPResp,
                                        .into = "data"};
inline constexpr Endpoint kCreateCustomisedPerson{.method = "POST",
                                                  .path = "/open/v1/create_customised_person",
                                                  .reply = model::CreateCustomisedPersonResp,
                                                  .into = "data"};
inline constexpr Endpoint kDeleteCustomisedPerson{.method = "POST",
                                                  .path = "/open/v1/delete_customised_person",
                                                  .reply = model::DeleteCustomisedPersonResp,
                                                  .into = "data"};
inline constexpr Endpoint kCustomisedPerson{.method = "GET",
                                            .path = "/open/v1/customised_person",
                                            .reply = model::GetCustomisedPersonResp,
                                            .into = "data"};
inline constexpr Endpoint kListCustomisedPerson{.method = "POST",
                                                .path = "/open/v1/list_customised_person",
                                                .reply = model::ListCustomisedPersonResp,
                                                .into = "data"};

// Files; "delete_file" shares the voice family's deletion record.
inline constexpr Endpoint kCreateUploadUrl{.method = "GET",
                                           .path = "/open/v1/common/create_upload_url",
                                           .reply = model::CreateUploadUrlResp,
                                           .into = "data"};
inline constexpr Endpoint kFileList{.method = "POST",
                                    .path = "/open/v1/common/file_list",
                                    .reply = model::GetFileListResp,
                                    .into = "data"};
inline constexpr Endpoint kDeleteFile{.method = "POST",
                                      .path = "/open/v1/common/delete_file",
                                      .reply = model::DeleteCustomisedAudioManResp,
                                      .into = "msg"};

// Videos
inline constexpr Endpoint kCreateVideo{.method = "POST",
                                       .path = "/open/v1/create_video",
                                       .reply = model::CreateVideoResp,
                                       .into = "data"};
inline constexpr Endpoint kDeleteVideo{.method = "POST",
                                       .path = "/open/v1/delete_video",
                                       .reply = model::DeleteVideoResp,
                                       .into = "msg"};
inline constexpr Endpoint kVideo{
    .method = "GET", .path = "/open/v1/video", .reply = model::GetVideoResp, .into = "data"};
inline constexpr Endpoint kVideoList{
    .method = "POST", .path = "/open/v1/video_list", .reply = model::VideoListResp, .into = "data"};

}  // namespace service::endpoints
