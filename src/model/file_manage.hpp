#pragma once

#include "model/record.hpp"

namespace model {

// "delete_file" shares the voice family's DeleteCustomisedAudioManResp.
const Record& CreateUploadUrlResp();
const Record& GetFileListResp();

const Record& CreateUploadUrlData();  // one upload slot
const Record& FileListData();         // files, one page
const Record& FileItemRspData();      // one uploaded file

}  // namespace model
