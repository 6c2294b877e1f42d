/*
 * Wrappers for the digital person endpoints, one request per method, with params handed on unread.
 * Creating and deleting expect a plain text as the reply's "data", while the two lists and the
 * single lookup expect a record whose shape comes from the model header.
 */
#include "model/customised_person.hpp"
#include "service/open_api_service.hpp"

namespace service {

ApiResult OrvaneOpenApiService::ListCommonDigitalPerson(Params params) {
  static const model::FieldType target = model::RecordOf(model::ListCommonDigitalPersonData());
  return Request("GET", "/open/v1/list_common_dp", params, &target);
}

ApiResult OrvaneOpenApiService::CreateCustomisedPerson(Params params) {
  static const model::FieldType target = model::Text();
  return Request("POST", "/open/v1/create_customised_person", params, &target);
}

ApiResult OrvaneOpenApiService::DeleteCustomisedPerson(Params params) {
  static const model::FieldType target = model::Text();
  return Request("POST", "/open/v1/delete_customised_person", params, &target);
}

ApiResult OrvaneOpenApiService::GetCustomisedPerson(Params params) {
  static const model::FieldType target = model::RecordOf(model::CustomisedPersonItemData());
  return Request("GET", "/open/v1/customised_person", params, &target);
}

ApiResult OrvaneOpenApiService::ListCustomisedPerson(Params params) {
  static const model::FieldType target = model::RecordOf(model::ListCustomisedPersonData());
  // The customised list is a POST, whereas the stock list and the single lookup are GETs.
  return Request("POST", "/open/v1/list_customised_person", params, &target);
}

}  // namespace service
