#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "model/record.hpp"

namespace service {

// The envelope every open API reply carries.
struct Envelope {
  std::int64_t code = 0;
  std::string message;
  std::optional<nlohmann::json> data;  // absent when the reply has no "data"; JSON null is held

  [[nodiscard]] bool IsError() const { return code != 0; }
  // "CODE:%d, MSG:%s"
  [[nodiscard]] std::string Error() const;
  // No target, or no "data": success. Otherwise the record checker's verdict.
  base::Status CheckData(const model::FieldType* target) const;

  // Reads reply bytes as an envelope; fails with the reader's error. A bare
  // JSON null reads as an empty envelope.
  static base::Result<Envelope> Read(std::string_view bytes);
};

// True only when reading `bytes` with Envelope::Read and then CheckData(target)
// would certainly succeed with code 0, found in one pass that builds nothing.
// False for a fault, an error code, and every shape the pass leaves to the
// reader (names in another letter case, repeated names, unusual numbers);
// the caller then reads the reply in full for the verdict and its texts.
bool ReplyCertainlyFits(std::string_view bytes, const model::FieldType* target);

}  // namespace service
