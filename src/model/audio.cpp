#include "model/audio.hpp"

namespace model {

const Record& CreateAudioTaskResp() {
  static const Record record{"CreateAudioTaskResp",
                             {
                                 {"TraceId", "trace_id", Text()},
                                 {"Code", "code", Integer()},
                                 {"Msg", "msg", Text()},
                                 {"Data", "data", RecordOf(CreateAudioTaskData())},
                             }};
  return record;
}

const Record& CreateAudioTaskData() {
  static const Record record{"CreateAudioTaskData",
                             {
                                 {"TaskId", "task_id", Text()},
                             }};
  return record;
}

const Record& GetAudioTaskStateResp() {
  // "errMsg" and "errReason" really are camel case in the replies.
  static const Record record{"GetAudioTaskStateResp",
                             {
                                 {"ID", "id", Text()},
                                 {"Type", "type", Text()},
                                 {"Status", "status", Integer()},
                                 {"Text", "text", ListOf(Text())},
                                 {"Full", "full", Optional(AudioInfoRspItemV2())},
                                 {"Slice", "slice", ListOf(Optional(AudioInfoRspItemV2()))},
                                 {"ErrMsg", "errMsg", Text()},
                                 {"ErrReason", "errReason", Text()},
                                 {"Subtitles", "subtitles", ListOf(Optional(SubtitlesRsp()))},
                                 {"FocusTitles", "focus_titles", ListOf(Optional(SubtitlesRsp()))},
                             }};
  return record;
}

const Record& AudioInfoRspItemV2() {
  static const Record record{"AudioInfoRspItemV2",
                             {
                                 {"Url", "url", Text()},
                                 {"Path", "path", Text()},
                                 {"Duration", "duration", Number()},
                             }};
  return record;
}

const Record& SubtitlesRsp() {
  static const Record record{"SubtitlesRsp",
                             {
                                 {"Key", "key", Text()},
                                 {"StartTime", "start_time", Number()},
                                 {"EndTime", "end_time", Number()},
                                 {"Subtitle", "subtitle", Text()},
                                 {"Keywords", "keywords", ListOf(RecordOf(Keywords()))},
                             }};
  return record;
}

const Record& Keywords() {
  static const Record record{"Keywords",
                             {
                                 {"Text", "text", Text()},
                                 {"Level", "level", Integer()},
                             }};
  return record;
}

}  // namespace model
