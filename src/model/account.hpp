#pragma once

#include "model/record.hpp"

namespace model {

// The reply's "data" object as a whole is the record of these two.
const Record& GetUserInfoData();
const Record& GetUserDurationData();

// The token endpoint's "data", also the content of the token cache file.
const Record& GetAccessTokenData();

const Record& FontListData();  // one font

}  // namespace model
