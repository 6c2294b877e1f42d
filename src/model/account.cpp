/*
 * Declares the fields expected in account, token and font replies. Each record is a function-local
 * static, built on the first call and shared afterwards, so references to it stay valid.
 */
#include "model/account.hpp"

namespace model {

const Record& GetUserInfoData() {
  static const Record record{
      "GetUserInfoData",
      {Text("name"), Text("id"), Integer("custom_person_nums"), Integer("custom_person_limit"),
       Integer("video_create_seconds"), Integer("video_create_limit")}};
  return record;
}

const Record& GetUserDurationData() {
  // An integer field takes 12 but refuses 1.5; a null or absent member passes the check.
  static const Record record{"GetUserDurationData",
                             {Integer("bean_day30"), Integer("resi_total_bean")}};
  return record;
}

const Record& GetAccessTokenData() {
  // Holds the access token: no error text may quote a value of it.
  static const Record record{
      "GetAccessTokenData", {Text("access_token"), Integer("expire_in")}, true};
  return record;
}

const Record& FontListData() {
  static const Record record{"FontListData",
                             {Text("id"), Text("name"), Text("preview"), Text("ttf_path")}};
  return record;
}

}  // namespace model
