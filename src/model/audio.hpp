#pragma once

#include "model/record.hpp"

namespace model {

const Record& CreateAudioTaskData();

// The state of one synthesis task: the reply's "data" object as a whole. Its
// name ends in "Resp" as the open API names it; error texts quote it.
const Record& GetAudioTaskStateResp();
const Record& AudioInfoRspItemV2();  // one audio file
const Record& SubtitlesRsp();        // one subtitle line
const Record& Keywords();            // one keyword of a subtitle line

}  // namespace model
