#pragma once

#include "model/record.hpp"

namespace model {

// Each has a single member, the one the endpoint decodes the reply's "data" into.
const Record& CreateVideoResp();
const Record& DeleteVideoResp();
const Record& GetVideoResp();
const Record& VideoListResp();

const Record& VideoData();      // one composed video
const Record& VideoListInfo();  // one entry of the video list
// Its two fields carry no JSON keys, so reply members match the field names
// "List" and "PageInfo" (ignoring case); a "page_info" member matches nothing.
const Record& VideoListData();

}  // namespace model
