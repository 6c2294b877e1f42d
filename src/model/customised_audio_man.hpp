#pragma once

#include "model/record.hpp"

namespace model {

const Record& ListCommonAudioManResp();
const Record& CreateCustomisedAudioManResp();
// No data member: the delete endpoints decode the reply's "data" into "msg", a text.
const Record& DeleteCustomisedAudioManResp();
const Record& GetCustomisedAudioManResp();
const Record& ListCustomisedAudioManResp();

const Record& ListCommonAudioManData();      // one page of stock voices
const Record& CommonAudioManRspData();       // one stock voice
const Record& CustomisedAudioManData();      // one custom voice
const Record& CustomisedAudioManListData();  // one page of custom voices

// The paging record of every paged list of the open API.
const Record& PageInfo();

}  // namespace model
