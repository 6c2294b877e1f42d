#include "model/file_manage.hpp"

#include "model/customised_audio_man.hpp"

namespace model {

const Record& CreateUploadUrlData() {
  // Holds a pre-signed address whose query is a signature: no error text may
  // quote a value of it.
  static const Record record{
      "CreateUploadUrlData",
      {Text("sign_url"), Text("full_path"), Text("key"), Text("mime_type"), Text("file_id")},
      true};
  return record;
}

const Record& FileListData() {
  static const Record record = PagedList("FileListData", FileItemRspData());
  return record;
}

const Record& FileItemRspData() {
  // Both integers must fit a signed 64-bit value.
  static const Record record{
      "FileItemRspData",
      {Text("id"), Text("service"), Integer("bytes"), Integer("create_time"), Text("file_path")}};
  return record;
}

}  // namespace model
