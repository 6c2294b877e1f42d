#pragma once

// Every endpoint of the open API this server calls, by family, and the list of
// them all that tests and fuzzing walk.

#include <array>

#include "model/account.hpp"
#include "model/audio.hpp"
#include "model/customised_audio_man.hpp"
#include "model/customised_person.hpp"
#include "model/file_manage.hpp"
#include "model/video.hpp"
#include "service/endpoint.hpp"

namespace service::endpoints {

using model::kTextData;
using model::ListData;
using model::RecordData;

// Secret() keeps the reply body out of the log lines written for a refused reply; without it the
// token could end up there.
inline constexpr Endpoint kAccessToken =
    Post("/open/v1/access_token", RecordData(model::GetAccessTokenData)).Secret();

// Account
inline constexpr Endpoint kUserInfo =
    Get("/open/v1/user_info", RecordData(model::GetUserInfoData)).WithoutArguments();
// WithoutArguments makes the client discard any parameters passed in, so the query stays empty.
inline constexpr Endpoint kUserDuration =
    Get("/open/v1/user_duration", RecordData(model::GetUserDurationData)).WithoutArguments();
// The one endpoint here whose data is described by ListData; the others use RecordData or
// kTextData.
inline constexpr Endpoint kFontList =
    Get("/open/v1/font_list", ListData(model::FontListData)).WithoutArguments();

// Speech synthesis
inline constexpr Endpoint kCreateAudioTask =
    Post("/open/v1/create_audio_task", RecordData(model::CreateAudioTaskData));
// A POST although it only asks for a state, so its arguments go in the JSON body.
inline constexpr Endpoint kAudioTaskState =
    Post("/open/v1/audio_task_state", RecordData(model::GetAudioTaskStateResp));

// Voices
inline constexpr Endpoint kListCommonAudio =
    Get("/open/v1/list_common_audio", RecordData(model::ListCommonAudioManData));
// Held to kTextData, like the other create and delete calls below; only kCreateAudioTask above
// answers with a record.
inline constexpr Endpoint kCreateCustomisedAudio =
    Post("/open/v1/create_customised_audio", kTextData);
inline constexpr Endpoint kDeleteCustomisedAudio =
    Post("/open/v1/delete_customised_audio", kTextData);
// As a GET it loses arguments that are empty texts, since the query leaves them out.
inline constexpr Endpoint kCustomisedAudio =
    Get("/open/v1/customised_audio", RecordData(model::CustomisedAudioManData));
// Unlike kListCommonAudio this is a POST, so empty texts and nested values reach the API as JSON.
inline constexpr Endpoint kListCustomisedAudio =
    Post("/open/v1/list_customised_audio", RecordData(model::CustomisedAudioManListData));

// Digital persons
inline constexpr Endpoint kListCommonDp =
    Get("/open/v1/list_common_dp", RecordData(model::ListCommonDigitalPersonData));
inline constexpr Endpoint kCreateCustomisedPerson =
    Post("/open/v1/create_customised_person", kTextData);
inline constexpr Endpoint kDeleteCustomisedPerson =
    Post("/open/v1/delete_customised_person", kTextData);
inline constexpr Endpoint kCustomisedPerson =
    Get("/open/v1/customised_person", RecordData(model::CustomisedPersonItemData));
// Also a POST, while kListCommonDp is a GET; switching the method would change how the arguments
// are encoded, not just the verb.
inline constexpr Endpoint kListCustomisedPerson =
    Post("/open/v1/list_customised_person", RecordData(model::ListCustomisedPersonData));

// Files. The upload address's query is a signature, a credential until it expires.
inline constexpr Endpoint kCreateUploadUrl =
    Get("/open/v1/common/create_upload_url", RecordData(model::CreateUploadUrlData)).Secret();
// The file calls sit under /open/v1/common/, one level deeper than the other families.
inline constexpr Endpoint kFileList =
    Post("/open/v1/common/file_list", RecordData(model::FileListData));
inline constexpr Endpoint kDeleteFile = Post("/open/v1/common/delete_file", kTextData);

// Videos
inline constexpr Endpoint kCreateVideo = Post("/open/v1/create_video", kTextData);
inline constexpr Endpoint kDeleteVideo = Post("/open/v1/delete_video", kTextData);
// One video is asked for by query, the list below by JSON body.
inline constexpr Endpoint kVideo = Get("/open/v1/video", RecordData(model::VideoData));
inline constexpr Endpoint kVideoList =
    Post("/open/v1/video_list", RecordData(model::VideoListData));

// A new endpoint joins this list too: the reply fuzzing and the tests walk it.
inline constexpr std::array kAll = {&kAccessToken,
                                    &kUserInfo,
                                    &kUserDuration,
                                    &kFontList,
                                    &kCreateAudioTask,
                                    &kAudioTaskState,
                                    &kListCommonAudio,
                                    &kCreateCustomisedAudio,
                                    &kDeleteCustomisedAudio,
                                    &kCustomisedAudio,
                                    &kListCustomisedAudio,
                                    &kListCommonDp,
                                    &kCreateCustomisedPerson,
                                    &kDeleteCustomisedPerson,
                                    &kCustomisedPerson,
                                    &kListCustomisedPerson,
                                    &kCreateUploadUrl,
                                    &kFileList,
                                    &kDeleteFile,
                                    &kCreateVideo,
                                    &kDeleteVideo,
                                    &kVideo,
                                    &kVideoList};

}  // namespace service::endpoints
