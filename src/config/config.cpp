#include "config/config.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <sstream>
#include <string>
#include <utility>

#include "config/setting_kinds.hpp"
#include "platform/platform.hpp"
#include "platform/upload_file.hpp"

namespace config {
namespace {

Settings g_settings;
toml::table g_store;

// A settings file is a few lines; a name that reads on without end (a
// device, a runaway file) is refused rather than held in memory.
constexpr std::size_t kConfigFileLimit = std::size_t{1} << 20;
// The TOML reader follows a dotted key part by part on the call stack: a key
// of tens of thousands of parts overflows it. No setting has more than a few.
constexpr std::size_t kMaxKeyParts = 64;

// The first line with `limit` or more dots outside quoted texts and comments,
// read as a TOML reader would see them; 0 when there is none. A dotted key
// never spans lines, so this bounds every key's parts.
std::size_t LineWithManyDots(std::string_view text, std::size_t limit) {
  std::size_t dots = 0, line = 1;
  char quote = 0;  // the quote of the text being read, if any
  bool comment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      dots = 0;
      ++line;
      comment = false;
      if (quote == '\'') quote = 0;  // a literal text ends with its line
    } else if (comment) {
      continue;
    } else if (quote == '"' && c == '\\') {
      ++i;
    } else if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#') {
      comment = true;
    } else if (c == '.' && ++dots >= limit) {
      return line;
    }
  }
  return 0;
}

std::string EnvNameFor(const std::string& dotted_key) {
  std::string name = dotted_key;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return c == '.' ? '_' : static_cast<char>(std::toupper(c));
  });
  return name;
}

// The file goes through the platform's read so that a path in any script
// opens on every system; the narrow-string file APIs would take it in the
// system's legacy code page on Windows. The file read; "" when there is none.
base::Result<std::string> LoadStore() {
  g_store = toml::table{};  // a start-up without a file sees no earlier file's keys
  std::string path = platform::GetEnv("ORVANE_CONFIG");
  const bool named = !path.empty();
  if (!named) path = "config.toml";
  platform::FileRead file = platform::ReadFile(path, kConfigFileLimit);
  if (!file && file.error().not_found) {
    if (!named) return std::string();
    return base::Fail("config file " + path + " (named by ORVANE_CONFIG): no such file");
  }
  if (!file) return base::Fail("config file cannot be read: " + file.error().text);
  const std::string& text = file.value().bytes;
  if (std::size_t line = LineWithManyDots(text, kMaxKeyParts); line != 0) {
    return base::Fail("config file " + path + " is not valid TOML: a key of more than " +
                      std::to_string(kMaxKeyParts) + " parts (line " + std::to_string(line) + ")");
  }
  try {
    g_store = toml::parse(text, path);
  } catch (const toml::parse_error& err) {
    std::ostringstream line;
    line << "config file " << path << " is not valid TOML: " << err.description() << " (line "
         << err.source().begin.line << ", column " << err.source().begin.column << ")";
    return base::Fail(line.str());
  }
  if (base::Status kinds = CheckKinds(g_store, path); !kinds) return base::Fail(kinds.error());
  return path;
}

// A count of bytes from the environment (digits) or the file (an integer, or
// digits as text) from 1 to `most`; `fallback` when unset.
base::Result<std::uint64_t> LookupByteCount(const std::string& dotted_key, std::uint64_t fallback,
                                            std::uint64_t most) {
  const std::string variable = EnvNameFor(dotted_key);
  std::string text = platform::GetEnv(variable.c_str());
  if (text.empty()) {
    const toml::node* node = g_store.at_path(dotted_key).node();
    if (node == nullptr) return fallback;
    if (const auto* integer = node->as_integer()) {
      text = std::to_string(integer->get());
    } else if (const auto* string = node->as_string()) {
      text = string->get();
    }
  }
  std::uint64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count == 0) {
    return base::Fail("setting " + dotted_key + " (variable " + variable +
                      ") must be a whole number of bytes above zero");
  }
  if (count > most) {
    return base::Fail("setting " + dotted_key + " (variable " + variable + ") must be at most " +
                      std::to_string(most) + " bytes");
  }
  return count;
}

// "stdout" or "stderr" from the environment or the file; stdout when unset.
base::Result<Settings::Banner> LookupBanner() {
  const char* key = Settings::kBannerKey;
  const std::string variable = EnvNameFor(key);
  std::string text = platform::GetEnv(variable.c_str());
  if (text.empty()) {
    const toml::node* node = g_store.at_path(key).node();
    if (node == nullptr) return Settings::Banner::kStdout;
    if (const auto* string = node->as_string()) text = string->get();
  }
  if (text == "stdout") return Settings::Banner::kStdout;
  if (text == "stderr") return Settings::Banner::kStderr;
  return base::Fail("setting " + std::string(key) + " (variable " + variable +
                    ") must be \"stdout\" or \"stderr\"");
}

// The upload folders: the variable, or the file's one text (both split at
// the system's path-list separator) or array of texts; the file's types are
// held to their row of kSettingKinds before this.
std::vector<std::string> LookupUploadRoots() {
  const std::string key = Settings::kUploadRootsKey;
  if (std::string text = platform::GetEnv(EnvNameFor(key).c_str()); !text.empty()) {
    return platform::SplitPathList(text);
  }
  const toml::node* node = g_store.at_path(key).node();
  if (node == nullptr) return {};
  if (const auto* text = node->as_string()) return platform::SplitPathList(text->get());
  std::vector<std::string> roots;
  if (const auto* array = node->as_array()) {
    for (const toml::node& item : *array) {
      const auto* text = item.as_string();
      if (text != nullptr && !text->get().empty()) roots.push_back(text->get());
    }
  }
  return roots;
}

}  // namespace

const Settings& Current() {
  return g_settings;
}

base::Status Load() {
  base::Result<std::string> file = LoadStore();
  if (!file) return base::Fail(file.error());
  g_settings.config_file = std::move(file).value();
  g_settings.app_id = platform::GetEnv("APP_ID");
  g_settings.app_secret = platform::GetEnv("APP_SECRET");
  g_settings.source_dir = platform::GetEnv("SOURCE_DIR");
  g_settings.token_cache_key = Lookup("token_cache.key");
  g_settings.open_api_ca_file = Lookup("openapi.ca_file");
  base::Result<std::uint64_t> limit = LookupByteCount(
      Settings::kMaxReplyBytesKey, Settings::kDefaultMaxReplyBytes, Settings::kMostMaxReplyBytes);
  if (!limit) return base::Fail(limit.error());
  g_settings.open_api_max_reply_bytes = limit.value();
  base::Result<std::uint64_t> upload_cap =
      LookupByteCount(Settings::kUploadMaxBytesKey, Settings::kDefaultUploadMaxBytes,
                      Settings::kMostUploadMaxBytes);
  if (!upload_cap) return base::Fail(upload_cap.error());
  g_settings.upload_max_bytes = upload_cap.value();
  g_settings.upload_roots = LookupUploadRoots();
  base::Result<Settings::Banner> banner = LookupBanner();
  if (!banner) return base::Fail(banner.error());
  g_settings.banner = banner.value();
  return base::Ok{};
}

std::string Lookup(const std::string& dotted_key) {
  // An empty variable counts as unset, so `KEY=` in a host's env block cannot
  // silently blank a value the file provides.
  if (std::string value = platform::GetEnv(EnvNameFor(dotted_key).c_str()); !value.empty())
    return value;
  // Most hosts pass settings in the environment alone: no file to walk.
  if (g_store.empty()) return {};
  if (auto value = g_store.at_path(dotted_key).value<std::string>()) return *value;
  return {};
}

namespace {

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  for (const char c : text) {
    if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!item.empty()) items.push_back(std::move(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

}  // namespace

std::vector<std::string> LookupList(const std::string& dotted_key) {
  const std::string variable = EnvNameFor(dotted_key);
  if (std::string value = platform::GetEnv(variable.c_str()); !value.empty())
    return SplitList(value);
  const toml::node* node = g_store.at_path(dotted_key).node();
  if (node == nullptr) return {};
  if (const auto* text = node->as_string()) return SplitList(text->get());
  // Load refused any other type: the setting's row says one text or a list.
  std::vector<std::string> items;
  if (const auto* array = node->as_array()) {
    for (const toml::node& item : *array) items.push_back(item.value_or(std::string()));
  }
  return items;
}

std::string OpenApiHost() {
  return Lookup("openapi.host");
}

}  // namespace config
