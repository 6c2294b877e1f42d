#pragma once

#include "model/record.hpp"

namespace model {

// The reply's "data" object as a whole is the record of these two.
const Record& GetUserInfoData();
const Record& GetUserDurationData();

const Record& FontListResp();
const Record& FontListData();  // one font

}  // namespace model
