/*
 * Video calls of the open API: each method binds a verb and path to a reply shape and leaves the
 * rest to Request. Create and delete decode a text, the lookup and the list a record.
 */
#include "model/video.hpp"
#include "service/open_api_service.hpp"

namespace service {

ApiResult OrvaneOpenApiService::CreateVideo(Params params) {
  static const model::FieldType target = model::Text();
  return Request("POST", "/open/v1/create_video", params, &target);
}

ApiResult OrvaneOpenApiService::DeleteVideo(Params params) {
  // Decoded into the record's "msg", a text.
  static const model::FieldType target = model::Text();
  return Request("POST", "/open/v1/delete_video", params, &target);
}

ApiResult OrvaneOpenApiService::GetVideo(Params params) {
  static const model::FieldType target = model::RecordOf(model::VideoData());
  return Request("GET", "/open/v1/video", params, &target);
}

ApiResult OrvaneOpenApiService::VideoList(Params params) {
  static const model::FieldType target = model::RecordOf(model::VideoListData());
  // A POST here, a GET for the single lookup above.
  return Request("POST", "/open/v1/video_list", params, &target);
}

}  // namespace service
