/*
 * Upload address, listing and deletion calls for files, each one request under /open/v1/common
 * with the params passed on unread and a static description of the expected reply.
 */
#include "model/file_manage.hpp"
#include "service/open_api_service.hpp"

namespace service {

ApiResult OrvaneOpenApiService::CreateUploadUrl(Params params) {
  static const model::FieldType target = model::RecordOf(model::CreateUploadUrlData());
  // Sent as a GET, though the file list below is a POST.
  return Request("GET", "/open/v1/common/create_upload_url", params, &target);
}

ApiResult OrvaneOpenApiService::GetFileList(Params params) {
  static const model::FieldType target = model::RecordOf(model::FileListData());
  return Request("POST", "/open/v1/common/file_list", params, &target);
}

ApiResult OrvaneOpenApiService::DeleteFile(Params params) {
  // Decoded into the "msg" of the voice family's delete record, a text.
  static const model::FieldType target = model::Text();
  return Request("POST", "/open/v1/common/delete_file", params, &target);
}

}  // namespace service
