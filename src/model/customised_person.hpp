#pragma once

#include "model/record.hpp"

namespace model {

const Record& ListCommonDigitalPersonData();        // stock figures, one page
const Record& CustomisedPersonItemData();           // one custom figure
const Record& DpOpenCustomisedPersonItemRspData();  // one entry of the custom-figure list
const Record& ListCustomisedPersonData();           // custom figures, one page

}  // namespace model
