// The quick JSON reader against the general parser: whatever the quick one
// returns, the general one must accept and build the same document, number
// kinds and key order included. Anything else is left to the general parser.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_read.hpp"
#include "support/same_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<nlohmann::json> quick = base::ReadJsonQuick(text);
  if (!quick) return 0;
  const nlohmann::json general = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (general.is_discarded() || !testsupport::SameJson(*quick, general)) {
    std::fprintf(stderr, "quick reader differs: %s\n", quick->dump().c_str());
    std::abort();
  }
  return 0;
}
