#include "model/file_manage.hpp"

#include "model/customised_audio_man.hpp"

namespace model {

const Record& CreateUploadUrlResp() {
  static const Record record{"CreateUploadUrlResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(CreateUploadUrlData())},
                             }};
  return record;
}

const Record& GetFileListResp() {
  static const Record record{"GetFileListResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(FileListData())},
                             }};
  return record;
}

const Record& CreateUploadUrlData() {
  static const Record record{"CreateUploadUrlData",
                             {
                                 {"SignUrl", "sign_url", Text()},
                                 {"FullPath", "full_path", Text()},
                                 {"Key", "key", Text()},
                                 {"MimeType", "mime_type", Text()},
                                 {"FileId", "file_id", Text()},
                             }};
  return record;
}

const Record& FileListData() {
  static const Record record{"FileListData",
                             {
                                 {"List", "list", ListOf(Optional(FileItemRspData()))},
                                 {"PageInfo", "page_info", Optional(PageInfo())},
                             }};
  return record;
}

const Record& FileItemRspData() {
  static const Record record{"FileItemRspData",
                             {
                                 {"ID", "id", Text()},
                                 {"Service", "service", Text()},
                                 {"Bytes", "bytes", Integer()},
                                 {"CreateTime", "create_time", Integer()},
                                 {"FilePath", "file_path", Text()},
                             }};
  return record;
}

}  // namespace model
