#include "model/customised_person.hpp"

#include <string>
#include <utility>

#include "model/customised_audio_man.hpp"

namespace model {
namespace {

// The open API gives the stock figures' entries no type names of their own;
// these names only label the fields in error texts.
const Record& CommonDigitalPersonFigure() {
  static const Record record{"CommonDigitalPersonFigure",
                             {
                                 {"PicPath", "pic_path", Text()},
                                 {"Type", "type", Text()},
                                 {"Cover", "cover", Text()},
                                 {"Width", "width", Integer()},
                                 {"Height", "height", Integer()},
                                 {"PreviewVideoUrl", "preview_video_url", Text()},
                             }};
  return record;
}

const Record& CommonDigitalPersonItem() {
  static const Record record{
      "CommonDigitalPersonItem",
      {
          {"Id", "id", Text()},
          {"Name", "name", Text()},
          {"Figures", "figures", ListOf(RecordOf(CommonDigitalPersonFigure()))},
          {"Gender", "gender", Text()},
          {"Width", "width", Integer()},
          {"Height", "height", Integer()},
          {"AudioName", "audio_name", Text()},
          {"AudioManId", "audio_man_id", Text()},
          {"AudioPreview", "audio_preview", Text()},
      }};
  return record;
}

// The single custom figure and an entry of the custom-figure list are the same
// fourteen fields under two record names.
Record CustomisedPersonRecord(std::string name) {
  return Record{std::move(name),
                {
                    {"ID", "id", Text()},
                    {"Name", "name", Text()},
                    {"Type", "type", Text()},
                    {"PicURL", "pic_url", Text()},
                    {"PreviewUrl", "preview_url", Text()},
                    {"Width", "width", Integer()},
                    {"Height", "height", Integer()},
                    {"AudioManID", "audio_man_id", Text()},
                    {"Status", "status", Integer()},
                    {"ErrReason", "err_reason", Text()},
                    {"IsOpen", "is_open", Integer()},
                    {"Reason", "reason", Text()},
                    {"Progress", "progress", Integer()},
                    {"CreateTime", "create_time", Integer()},
                }};
}

}  // namespace

const Record& ListCommonDPResp() {
  static const Record record{"ListCommonDPResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(ListCommonDigitalPersonData())},
                             }};
  return record;
}

const Record& CreateCustomisedPersonResp() {
  static const Record record{"CreateCustomisedPersonResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", Text()},
                             }};
  return record;
}

const Record& DeleteCustomisedPersonResp() {
  static const Record record{"DeleteCustomisedPersonResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", Text()},
                             }};
  return record;
}

const Record& GetCustomisedPersonResp() {
  static const Record record{"GetCustomisedPersonResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(CustomisedPersonItemData())},
                             }};
  return record;
}

const Record& ListCustomisedPersonResp() {
  static const Record record{"ListCustomisedPersonResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(ListCustomisedPersonData())},
                             }};
  return record;
}

const Record& ListCommonDigitalPersonData() {
  // Its paging member has the four fields of PageInfo, held by value.
  static const Record record{"ListCommonDigitalPersonData",
                             {
                                 {"List", "list", ListOf(RecordOf(CommonDigitalPersonItem()))},
                                 {"PageInfo", "page_info", RecordOf(PageInfo())},
                             }};
  return record;
}

const Record& CustomisedPersonItemData() {
  static const Record record = CustomisedPersonRecord("CustomisedPersonItemData");
  return record;
}

const Record& DpOpenCustomisedPersonItemRspData() {
  static const Record record = CustomisedPersonRecord("DpOpenCustomisedPersonItemRspData");
  return record;
}

const Record& ListCustomisedPersonData() {
  static const Record record{
      "ListCustomisedPersonData",
      {
          {"List", "list", ListOf(Optional(DpOpenCustomisedPersonItemRspData()))},
          {"PageInfo", "page_info", Optional(PageInfo())},
      }};
  return record;
}

}  // namespace model
