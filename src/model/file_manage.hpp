#pragma once

#include "model/record.hpp"

namespace model {

const Record& CreateUploadUrlData();  // one upload slot
const Record& FileListData();         // files, one page
const Record& FileItemRspData();      // one uploaded file

}  // namespace model
