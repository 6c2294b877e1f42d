#pragma once

// What each setting of the configuration file must be. The environment's
// values are texts, read by each setting's own rule; a file's value has a
// TOML type, and one of another type than its row says stops the start.

#include <array>
#include <string_view>

#include <toml++/toml.h>

#include "base/result.hpp"
#include "config/config.hpp"

namespace config {

enum class Kind {
  kText,
  kInteger,
  kIntegerOrText,  // a number, or its digits as a text
  kBoolean,
  kTextList,        // an array of texts
  kTextOrTextList,  // one text, or an array of them
};

struct SettingKind {
  std::string_view key;  // dotted, as the file and Lookup name it
  Kind kind;
};

// Every setting the file may hold: a new setting is one row here.
inline constexpr std::array kSettingKinds = {
    SettingKind{"openapi.host", Kind::kText},
    SettingKind{"openapi.ca_file", Kind::kText},
    SettingKind{Settings::kMaxReplyBytesKey, Kind::kIntegerOrText},
    SettingKind{"token_cache.key", Kind::kText},
    SettingKind{"mcp.eras", Kind::kText},
    SettingKind{"mcp.banner", Kind::kText},
    SettingKind{"tools.extras", Kind::kText},
    SettingKind{Settings::kUploadRootsKey, Kind::kTextOrTextList},
    SettingKind{Settings::kUploadMaxBytesKey, Kind::kIntegerOrText},
    SettingKind{"ui.mode", Kind::kText},
    SettingKind{"ui.media_domains", Kind::kTextOrTextList},
};

// The TOML types `kind` takes, in words: "a string or an array of strings".
std::string_view KindName(Kind kind);

// The first setting of `store` whose value is of another type than its row
// says, or that sits under a key that is no table, as one line naming the
// file, the key, the type wanted, the type found and the line; nothing else
// is judged.
base::Status CheckKinds(const toml::table& store, std::string_view path);

}  // namespace config
