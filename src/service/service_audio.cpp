/*
 * Posts the two speech synthesis calls, each holding its reply's data to its own record type.
 */
#include "model/audio.hpp"
#include "service/open_api_service.hpp"

namespace service {

ApiResult OrvaneOpenApiService::CreateAudioTask(Params params) {
  // Built once, on the first call; static storage keeps the address passed below valid.
  static const model::FieldType target = model::RecordOf(model::CreateAudioTaskData());
  return Request("POST", "/open/v1/create_audio_task", params, &target);
}

ApiResult OrvaneOpenApiService::GetAudioTaskState(Params params) {
  static const model::FieldType target = model::RecordOf(model::GetAudioTaskStateResp());
  return Request("POST", "/open/v1/audio_task_state", params, &target);
}

}  // namespace service
