/*
 * Declares the voice records and the paging shape that list records share. PagedList wraps an
 * entry's record and PageInfo into a new record returned by value, which each list function keeps
 * in its own static.
 */
#include "model/customised_audio_man.hpp"

#include <utility>

namespace model {

const Record& ListCommonAudioManData() {
  static const Record record = PagedList("ListCommonAudioManData", CommonAudioManRspData());
  return record;
}

const Record& CommonAudioManRspData() {
  static const Record record{
      "CommonAudioManRspData",
      {Text("id"), Integer("grade"), Text("name"), Text("gender"), Text("lang"), Text("desc"),
       Number("speed"), Number("pitch"), Text("audition")}};
  return record;
}

const Record& CustomisedAudioManData() {
  static const Record record{"CustomisedAudioManData",
                             {Text("id"), Text("name"), Text("type"), Integer("progress"),
                              Text("audio_path"), Text("err_msg"), Integer("status")}};
  return record;
}

const Record& CustomisedAudioManListData() {
  static const Record record = PagedList("CustomisedAudioManListData", CustomisedAudioManData());
  return record;
}

const Record& PageInfo() {
  static const Record record{
      "PageInfo",
      {Integer("page"), Integer("size"), Integer("total_count"), Integer("total_page")}};
  return record;
}

// The reader holds a missing entry or PageInfo and a present one alike, so
// every list is declared with both optional.
Record PagedList(std::string name, const Record& item) {
  // Optional stores the address of item, not a copy, so item must outlive the returned record. The
  // records' own functions return statics, which do; a temporary would leave a dangling pointer.
  return Record{
      std::move(name),
      {Member("list", ListOf(Optional(item))), Member("page_info", Optional(PageInfo()))}};
}

}  // namespace model
