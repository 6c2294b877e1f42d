#pragma once

#include <string>

#include "model/record.hpp"

namespace model {

const Record& ListCommonAudioManData();      // one page of stock voices
const Record& CommonAudioManRspData();       // one stock voice
const Record& CustomisedAudioManData();      // one custom voice
const Record& CustomisedAudioManListData();  // one page of custom voices

// The paging record of every paged list of the open API.
const Record& PageInfo();
// One page of a list: its entries, each a `item`, and its PageInfo.
Record PagedList(std::string name, const Record& item);

}  // namespace model
