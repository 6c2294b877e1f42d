#pragma once

#include <string>
#include <string_view>

namespace base {

// Appends `text` as a JSON string, byte for byte as nlohmann's compact dump
// writes it (controls as \b \t \n \f \r or \u00xx, '"' and '\\' escaped,
// everything else as it stands); invalid UTF-8 is replaced as that dump
// replaces it, never thrown. Every writer of JSON text quotes through here,
// so their bytes agree.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace base
