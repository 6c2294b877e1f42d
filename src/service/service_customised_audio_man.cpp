/*
 * Stock and customised voice calls of the open API. Each method passes Request an HTTP verb, a
 * path, the caller's params untouched and a description of what the reply's "data" must decode
 * into. The description is a function-local static, so it is built once and its address stays
 * valid for later calls.
 */
#include "model/customised_audio_man.hpp"
#include "service/open_api_service.hpp"

namespace service {

ApiResult OrvaneOpenApiService::ListCommonAudioMan(Params params) {
  static const model::FieldType target = model::RecordOf(model::ListCommonAudioManData());
  return Request("GET", "/open/v1/list_common_audio", params, &target);
}

ApiResult OrvaneOpenApiService::CreateCustomisedAudioMan(Params params) {
  static const model::FieldType target = model::Text();
  return Request("POST", "/open/v1/create_customised_audio", params, &target);
}

ApiResult OrvaneOpenApiService::DeleteCustomisedAudioMan(Params params) {
  // Decoded into the record's "msg", a text: the reply's "data" must be a string or null.
  static const model::FieldType target = model::Text();
  return Request("POST", "/open/v1/delete_customised_audio", params, &target);
}

ApiResult OrvaneOpenApiService::GetCustomisedAudioMan(Params params) {
  static const model::FieldType target = model::RecordOf(model::CustomisedAudioManData());
  return Request("GET", "/open/v1/customised_audio", params, &target);
}

ApiResult OrvaneOpenApiService::ListCustomisedAudioMan(Params params) {
  static const model::FieldType target = model::RecordOf(model::CustomisedAudioManListData());
  // A list sent as a POST, while the stock list above is a GET.
  return Request("POST", "/open/v1/list_customised_audio", params, &target);
}

}  // namespace service
