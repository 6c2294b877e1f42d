#include "model/customised_audio_man.hpp"

namespace model {

const Record& ListCommonAudioManResp() {
  static const Record record{"ListCommonAudioManResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(ListCommonAudioManData())},
                             }};
  return record;
}

const Record& CreateCustomisedAudioManResp() {
  static const Record record{"CreateCustomisedAudioManResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", Text()},
                             }};
  return record;
}

const Record& DeleteCustomisedAudioManResp() {
  static const Record record{"DeleteCustomisedAudioManResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                             }};
  return record;
}

const Record& GetCustomisedAudioManResp() {
  static const Record record{"GetCustomisedAudioManResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(CustomisedAudioManData())},
                             }};
  return record;
}

const Record& ListCustomisedAudioManResp() {
  static const Record record{"ListCustomisedAudioManResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(CustomisedAudioManListData())},
                             }};
  return record;
}

const Record& ListCommonAudioManData() {
  static const Record record{"ListCommonAudioManData",
                             {
                                 {"List", "list", ListOf(Optional(CommonAudioManRspData()))},
                                 {"PageInfo", "page_info", RecordOf(PageInfo())},
                             }};
  return record;
}

const Record& CommonAudioManRspData() {
  static const Record record{"CommonAudioManRspData",
                             {
                                 {"ID", "id", Text()},
                                 {"Grade", "grade", Integer()},
                                 {"Name", "name", Text()},
                                 {"Gender", "gender", Text()},
                                 {"Lang", "lang", Text()},
                                 {"Desc", "desc", Text()},
                                 {"Speed", "speed", Number()},
                                 {"Pitch", "pitch", Number()},
                                 {"Audition", "audition", Text()},
                             }};
  return record;
}

const Record& CustomisedAudioManData() {
  static const Record record{"CustomisedAudioManData",
                             {
                                 {"ID", "id", Text()},
                                 {"Name", "name", Text()},
                                 {"Type", "type", Text()},
                                 {"Progress", "progress", Integer()},
                                 {"AudioPath", "audio_path", Text()},
                                 {"ErrMsg", "err_msg", Text()},
                                 {"Status", "status", Integer()},
                             }};
  return record;
}

const Record& CustomisedAudioManListData() {
  static const Record record{"CustomisedAudioManListData",
                             {
                                 {"List", "list", ListOf(Optional(CustomisedAudioManData()))},
                                 {"PageInfo", "page_info", Optional(PageInfo())},
                             }};
  return record;
}

const Record& PageInfo() {
  static const Record record{"PageInfo",
                             {
                                 {"Page", "page", Integer()},
                                 {"Size", "size", Integer()},
                                 {"TotalCount", "total_count", Integer()},
                                 {"TotalPage", "total_page", Integer()},
                             }};
  return record;
}

}  // namespace model
