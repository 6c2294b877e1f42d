// A reply body through the envelope reader and then the record checker of
// every endpoint, as each tool call tests it: errors come back as values,
// a credential's record never has a value quoted, and the one-pass verdict
// never passes a reply the full read refuses.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "service/endpoints.hpp"
#include "service/response.hpp"

namespace {

namespace ep = service::endpoints;

const service::Endpoint* const kEndpoints[] = {
    &ep::kAccessToken,
    &ep::kUserInfo,
    &ep::kUserDuration,
    &ep::kFontList,
    &ep::kCreateAudioTask,
    &ep::kAudioTaskState,
    &ep::kListCommonAudio,
    &ep::kCreateCustomisedAudio,
    &ep::kDeleteCustomisedAudio,
    &ep::kCustomisedAudio,
    &ep::kListCustomisedAudio,
    &ep::kListCommonDp,
    &ep::kCreateCustomisedPerson,
    &ep::kDeleteCustomisedPerson,
    &ep::kCustomisedPerson,
    &ep::kListCustomisedPerson,
    &ep::kCreateUploadUrl,
    &ep::kFileList,
    &ep::kDeleteFile,
    &ep::kCreateVideo,
    &ep::kDeleteVideo,
    &ep::kVideo,
    &ep::kVideoList,
};

// The type a reply's "data" is held to, as the service derives it.
std::optional<model::FieldType> Target(const service::Endpoint& endpoint) {
  if (endpoint.reply == nullptr) return std::nullopt;
  const model::Record& record = endpoint.reply();
  if (endpoint.into.empty()) return model::RecordOf(record);
  const model::FieldType* member = model::MemberOf(record, endpoint.into);
  if (member == nullptr) std::abort();  // a catalog fault, not an input's
  return *member;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  base::Result<service::BaseResp> read = service::BaseResp::Read(body);
  // The one-pass verdict may say yes only where the full read does.
  for (const service::Endpoint* endpoint : kEndpoints) {
    std::optional<model::FieldType> target = Target(*endpoint);
    if (!service::ReplyCertainlyFits(body, target ? &*target : nullptr)) continue;
    if (!read || read.value().IsError() || !read.value().ParseData(target ? &*target : nullptr)) {
      std::abort();
    }
  }
  if (!read) {
    if (read.error().find("last read") != std::string::npos) std::abort();
    return 0;
  }
  const service::BaseResp& envelope = read.value();
  (void)envelope.Error();
  for (const service::Endpoint* endpoint : kEndpoints) {
    std::optional<model::FieldType> target = Target(*endpoint);
    base::Status fits = envelope.ParseData(target ? &*target : nullptr);
    if (!fits && endpoint->secret &&
        fits.error().find_first_of("0123456789") != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
