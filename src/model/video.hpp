#pragma once

#include "model/record.hpp"

namespace model {

const Record& VideoData();      // one composed video
const Record& VideoListInfo();  // one entry of the video list
// Its two members are matched as "List" and "PageInfo" (ignoring case), not by
// the snake case of the other records: a "page_info" member matches nothing.
const Record& VideoListData();

}  // namespace model
