#include "model/account.hpp"

namespace model {

const Record& GetUserInfoData() {
  static const Record record{"GetUserInfoData",
                             {
                                 {"Name", "name", Text()},
                                 {"Id", "id", Text()},
                                 {"CustomPersonNums", "custom_person_nums", Integer()},
                                 {"CustomPersonLimit", "custom_person_limit", Integer()},
                                 {"VideoCreateSeconds", "video_create_seconds", Integer()},
                                 {"VideoCreateLimit", "video_create_limit", Integer()},
                             }};
  return record;
}

const Record& GetUserDurationData() {
  static const Record record{"GetUserDurationData",
                             {
                                 {"BeanDay30", "bean_day30", Integer()},
                                 {"ResiTotalBean", "resi_total_bean", Integer()},
                             }};
  return record;
}

const Record& GetAccessTokenData() {
  // Holds the access token: no error text may quote a value of it.
  static const Record record{"GetAccessTokenData",
                             {
                                 {"AccessToken", "access_token", Text()},
                                 {"ExpireIn", "expire_in", Integer()},
                             },
                             true};
  return record;
}

const Record& FontListResp() {
  static const Record record{"FontListResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", ListOf(RecordOf(FontListData()))},
                             }};
  return record;
}

const Record& FontListData() {
  static const Record record{"FontListData",
                             {
                                 {"Id", "id", Text()},
                                 {"Name", "name", Text()},
                                 {"Preview", "preview", Text()},
                                 {"TtfPath", "ttf_path", Text()},
                             }};
  return record;
}

}  // namespace model
