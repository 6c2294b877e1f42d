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
                             {Text("pic_path"), Text("type"), Text("cover"), Integer("width"),
                              Integer("height"), Text("preview_video_url")}};
  return record;
}

const Record& CommonDigitalPersonItem() {
  static const Record record{
      "CommonDigitalPersonItem",
      {Text("id"), Text("name"), Member("figures", ListOf(RecordOf(CommonDigitalPersonFigure()))),
       Text("gender"), Integer("width"), Integer("height"), Text("audio_name"),
       Text("audio_man_id"), Text("audio_preview")}};
  return record;
}

// The single custom figure and an entry of the custom-figure list are the same
// fourteen fields under two record names.
Record CustomisedPersonRecord(std::string name) {
  return Record{std::move(name),
                {Text("id"), Text("name"), Text("type"), Text("pic_url"), Text("preview_url"),
                 Integer("width"), Integer("height"), Text("audio_man_id"), Integer("status"),
                 Text("err_reason"), Integer("is_open"), Text("reason"), Integer("progress"),
                 Integer("create_time")}};
}

}  // namespace

const Record& ListCommonDigitalPersonData() {
  static const Record record = PagedList("ListCommonDigitalPersonData", CommonDigitalPersonItem());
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
  static const Record record =
      PagedList("ListCustomisedPersonData", DpOpenCustomisedPersonItemRspData());
  return record;
}

}  // namespace model
