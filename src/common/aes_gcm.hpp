#pragma once

#include <string>
#include <string_view>

namespace common::crypto {

// AES-GCM with a 12-byte nonce and a 16-byte tag, no additional data. The one
// place that knows the crypto backend, so another platform swaps this file only.
enum class Stage { kNone, kCipher, kGcm, kNonce, kOpen, kRandom };

struct SealResult {
  std::string bytes;  // nonce | ciphertext | tag, or the plaintext for Open
  Stage failed_at = Stage::kNone;
  std::string error;  // cause, never holding key or plaintext

  explicit operator bool() const { return failed_at == Stage::kNone; }
};

// Key of 16, 24 or 32 bytes (AES-128/192/256); other lengths fail at kCipher.
SealResult Seal(std::string_view key, std::string_view plaintext);
// kNonce when shorter than the nonce; kOpen when authentication fails.
SealResult Open(std::string_view key, std::string_view sealed);

}  // namespace common::crypto
