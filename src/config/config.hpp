#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace config {

// Start-up settings: filled once by Load, read-only afterwards.
struct Settings {
  // Where the start-up banner and the closing "Server error" line go
  // (kBannerKey): standard output as ever, or standard error for hosts that
  // take nothing but MCP messages on standard output.
  enum class Banner { kStdout, kStderr };

  std::string app_id;
  std::string app_secret;
  std::string source_dir;
  std::string token_cache_key;   // raw key bytes of the token cache
  std::string open_api_ca_file;  // extra trusted CAs for HTTPS to the open API
  std::string config_file;       // the file the store was read from; "" when none
  // Largest open API reply taken, decoded (kMaxReplyBytesKey).
  std::uint64_t open_api_max_reply_bytes = kDefaultMaxReplyBytes;
  Banner banner = Banner::kStdout;

  // Folders whose files the upload tool may send (kUploadRootsKey), as
  // written; the first also takes relative paths. Empty: no upload tool.
  std::vector<std::string> upload_roots;
  // Largest file the upload tool sends (kUploadMaxBytesKey).
  std::uint64_t upload_max_bytes = kDefaultUploadMaxBytes;

  static constexpr const char* kMaxReplyBytesKey = "openapi.max_reply_bytes";
  static constexpr const char* kBannerKey = "mcp.banner";
  static constexpr const char* kUploadRootsKey = "upload.roots";
  static constexpr const char* kUploadMaxBytesKey = "upload.max_bytes";

  static constexpr std::uint64_t kDefaultMaxReplyBytes = std::uint64_t{32} << 20;
  // A reply is held whole in memory, decoded, and read as a document beside
  // it: past this a host would run out of memory before the limit did.
  static constexpr std::uint64_t kMostMaxReplyBytes = std::uint64_t{1} << 30;
  static constexpr std::uint64_t kDefaultUploadMaxBytes = std::uint64_t{2} << 30;
  // A file is streamed, never held; the bound only keeps a typing slip from
  // reading as "anything goes".
  static constexpr std::uint64_t kMostUploadMaxBytes = std::uint64_t{1} << 40;
};

const Settings& Current();

// Loads the configuration store (the file named by ORVANE_CONFIG, else
// ./config.toml when it exists) and fills the settings from the environment
// and the store; config_file names the file read, so whoever shows it shows
// the one the settings came from. Fails with the error line for a named file that is missing, a
// file that cannot be read (not a regular file, larger than 1 MiB), a file
// that is not valid TOML (a key of 64 parts or more among it), a setting
// whose value in the file is of another TOML type than its row of
// kSettingKinds says (setting_kinds.hpp), a reply limit that is not a whole
// number of bytes from 1 to kMostMaxReplyBytes, or an upload size cap that is
// not one from 1 to kMostUploadMaxBytes; nothing else fails.
base::Status Load();

// Dotted-key lookup; the environment variable made of the key upper-cased with
// dots turned into underscores wins over the file. Empty text when unset.
std::string Lookup(const std::string& dotted_key);

// A list setting (a text-or-text-list row of setting_kinds.hpp): the file's
// array of texts or its one text, or the environment variable's text, split
// at commas and white space. Empty when unset.
std::vector<std::string> LookupList(const std::string& dotted_key);

// The open API base address ("openapi.host"), read anew on every call.
std::string OpenApiHost();

}  // namespace config
