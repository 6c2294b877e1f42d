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
                {Text("id"), Integer("status"), Integer("progress"), Text("msg"), Text("video_url"),
                 Text("subtitle_data_url"), Integer("create_time"), Text("preview_url"),
                 Integer("duration"), Member("audio_urls", ListOf(Text()))}};
}

}  // namespace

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
                             {Member("List", ListOf(Optional(VideoListInfo()))),
                              Member("PageInfo", Optional(PageInfo()))}};
  return record;
}

}  // namespace model
