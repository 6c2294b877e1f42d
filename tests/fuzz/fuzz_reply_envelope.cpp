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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  base::Result<service::Envelope> read = service::Envelope::Read(body);
  // The one-pass verdict may say yes only where the full read does.
  for (const service::Endpoint* endpoint : service::endpoints::kAll) {
    std::optional<model::FieldType> target = model::TypeOf(endpoint->data);
    if (!service::ReplyCertainlyFits(body, target ? &*target : nullptr)) continue;
    if (!read || read.value().IsError() || !read.value().CheckData(target ? &*target : nullptr)) {
      std::abort();
    }
  }
  if (!read) {
    if (read.error().find("last read") != std::string::npos) std::abort();
    return 0;
  }
  const service::Envelope& envelope = read.value();
  (void)envelope.Error();
  for (const service::Endpoint* endpoint : service::endpoints::kAll) {
    std::optional<model::FieldType> target = model::TypeOf(endpoint->data);
    base::Status fits = envelope.CheckData(target ? &*target : nullptr);
    if (!fits && endpoint->secret &&
        fits.error().find_first_of("0123456789") != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
