#include "model/account.hpp"
#include "service/open_api_service.hpp"

namespace service {

// The account endpoints take no parameters at all, whatever the client sent.

ApiResult OrvaneOpenApiService::GetUserInfo() {
  static const model::FieldType target = model::RecordOf(model::GetUserInfoData());
  return Request("GET", "/open/v1/user_info", nullptr, &target);
}

ApiResult OrvaneOpenApiService::GetUserDuration() {
  static const model::FieldType target = model::RecordOf(model::GetUserDurationData());
  return Request("GET", "/open/v1/user_duration", nullptr, &target);
}

}  // namespace service
