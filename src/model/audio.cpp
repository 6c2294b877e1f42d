/*
 * Declares the records of a speech task: its id, and its state with audio files, subtitles and
 * their keywords. Field types point at other records, so the first call for an outer record builds
 * the nested ones first; a record must therefore never lead back to itself.
 */
#include "model/audio.hpp"

namespace model {

const Record& CreateAudioTaskData() {
  static const Record record{"CreateAudioTaskData", {Text("task_id")}};
  return record;
}

const Record& GetAudioTaskStateResp() {
  // "errMsg" and "errReason" really are camel case in the replies.
  static const Record record{
      "GetAudioTaskStateResp",
      {Text("id"), Text("type"), Integer("status"), Member("text", ListOf(Text())),
       Member("full", Optional(AudioInfoRspItemV2())),
       Member("slice", ListOf(Optional(AudioInfoRspItemV2()))), Text("errMsg"), Text("errReason"),
       Member("subtitles", ListOf(Optional(SubtitlesRsp()))),
       Member("focus_titles", ListOf(Optional(SubtitlesRsp())))}};
  return record;
}

const Record& AudioInfoRspItemV2() {
  static const Record record{"AudioInfoRspItemV2", {Text("url"), Text("path"), Number("duration")}};
  return record;
}

const Record& SubtitlesRsp() {
  // Times may be whole or fractional. RecordOf and Optional are checked alike, so a null keyword
  // passes too.
  static const Record record{"SubtitlesRsp",
                             {Text("key"), Number("start_time"), Number("end_time"),
                              Text("subtitle"), Member("keywords", ListOf(RecordOf(Keywords())))}};
  return record;
}

const Record& Keywords() {
  static const Record record{"Keywords", {Text("text"), Integer("level")}};
  return record;
}

}  // namespace model
