#include "model/account.hpp"
#include "service/open_api_service.hpp"

namespace service {

ApiResult OrvaneOpenApiService::GetFontList() {
  // The reply's "data" is an array of fonts, not an object.
  static const model::FieldType target = model::ListOf(model::RecordOf(model::FontListData()));
  return Request("GET", "/open/v1/font_list", nullptr, &target);
}

}  // namespace service
