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

namespace {

using Json = nlohmann::json;

bool Same(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
      if (x.key() != y.key() || !Same(x.value(), y.value())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!Same(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<Json> quick = base::ReadJsonQuick(text);
  if (!quick) return 0;
  const Json general = Json::parse(text.begin(), text.end(), nullptr, false);
  if (general.is_discarded() || !Same(*quick, general)) {
    std::fprintf(stderr, "quick reader differs: %s\n", quick->dump().c_str());
    std::abort();
  }
  return 0;
}
