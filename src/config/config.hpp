#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace config {

// Start-up settings: filled once by StdioInit, read-only afterwards.
struct Settings {
  // Held only: nothing reads these two, they are kept as the settings list them.
  std::string ServerType;
  std::string Env;
  std::string AppId;
  std::string AppSecret;
  std::string SourceDir;
  std::string AesEnCryptSecret;  // raw key bytes of the token cache
  std::string OpenApiCaFile;     // extra trusted CAs for HTTPS to the open API
  // Largest open API reply taken, decoded (kMaxReplyBytesKey).
  std::uint64_t OpenApiMaxReplyBytes = kDefaultMaxReplyBytes;

  static constexpr const char* kMaxReplyBytesKey = "openapi.max_reply_bytes";

  static constexpr std::uint64_t kDefaultMaxReplyBytes = std::uint64_t{32} << 20;
  // A reply is held whole in memory, decoded, and read as a document beside
  // it: past this a host would run out of memory before the limit did.
  static constexpr std::uint64_t kMostMaxReplyBytes = std::uint64_t{1} << 30;
};

const Settings& Current();

// Loads the configuration store (the file named by ORVANE_CONFIG, else
// ./config.toml when it exists) and fills the settings from the environment
// and the store. Returns the error line for a named file that is missing, a
// file that cannot be read (not a regular file, larger than 1 MiB), a file
// that is not valid TOML (a key of 64 parts or more among it), or a reply
// limit that is not a whole number of bytes from 1 to kMostMaxReplyBytes;
// nothing else fails.
std::optional<std::string> StdioInit();

// Dotted-key lookup; the environment variable made of the key upper-cased with
// dots turned into underscores wins over the file. Empty text when unset.
std::string Lookup(const std::string& dotted_key);

// The open API base address ("openapi.host"), read anew on every call.
std::string GetOpenAPIHost();

}  // namespace config
