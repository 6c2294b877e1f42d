#include "model/video.hpp"

#include <string>
#include <utility>

#include "model/customised_audio_man.hpp"

namespace model {
namespace {

// A single video and an entry of the video list are the same ten fields under
// two record names.
Record VideoRecord(std::string name) {
  return Record{std::move(name),
                {
                    {"ID", "id", Text()},
                    {"Status", "status", Integer()},
                    {"Progress", "progress", Integer()},
                    {"Msg", "msg", Text()},
                    {"VideoURL", "video_url", Text()},
                    {"SubtitleDataURL", "subtitle_data_url", Text()},
                    {"CreateTime", "create_time", Integer()},
                    {"PreviewUrl", "preview_url", Text()},
                    {"Duration", "duration", Integer()},
                    {"AudioUrls", "audio_urls", ListOf(Text())},
                }};
}

}  // namespace

const Record& CreateVideoResp() {
  static const Record record{"CreateVideoResp", {{"Data", "data", Text()}}};
  return record;
}

const Record& DeleteVideoResp() {
  static const Record record{"DeleteVideoResp", {{"Msg", "msg", Text()}}};
  return record;
}

const Record& GetVideoResp() {
  static const Record record{"GetVideoResp", {{"Data", "data", RecordOf(VideoData())}}};
  return record;
}

const Record& VideoListResp() {
  static const Record record{"VideoListResp", {{"Data", "data", RecordOf(VideoListData())}}};
  return record;
}

const Record& VideoData() {
  static const Record record = VideoRecord("VideoData");
  return record;
}

const Record& VideoListInfo() {
  static const Record record = VideoRecord("VideoListInfo");
  return record;
}

const Record& VideoListData() {
  static const Record record{"VideoListData",
                             {
                                 {"List", std::nullopt, ListOf(Optional(VideoListInfo()))},
                                 {"PageInfo", std::nullopt, Optional(PageInfo())},
                             }};
  return record;
}

}  // namespace model
