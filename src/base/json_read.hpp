#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace base {

// The document `text` holds, read by a lean reader for the shapes requests
// and replies come in. It gives nullopt for anything it does not read exactly
// as nlohmann::json::parse does: any fault (so errors keep that parser's
// texts), a NUL byte, a byte order mark, nesting deeper than 128, an integer
// of 19 digits or more. The caller then asks that parser. Whatever it
// returns is the value, number kinds included, that parser would build.
std::optional<nlohmann::json> ReadJsonQuick(std::string_view text);

}  // namespace base
