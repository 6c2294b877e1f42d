#pragma once

#include "model/record.hpp"

namespace model {

const Record& CreateAudioTaskResp();
const Record& CreateAudioTaskData();

// The state of one synthesis task: the reply's "data" object as a whole.
const Record& GetAudioTaskStateResp();
const Record& AudioInfoRspItemV2();  // one audio file
const Record& SubtitlesRsp();        // one subtitle line
const Record& Keywords();            // one keyword of a subtitle line

}  // namespace model
