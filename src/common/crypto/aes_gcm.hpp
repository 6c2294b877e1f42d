#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace common::crypto {

// AES-GCM with a 12-byte nonce and a 16-byte tag, no additional data.
// CryptoResult bytes are nonce | ciphertext | tag.

// Where a seal or open was refused: the caller words its message by it.
enum class Stage { kCipher, kGcm, kNonce, kOpen, kRandom };

struct CryptoError {
  Stage stage = Stage::kGcm;
  std::string cause;  // never holds key or plaintext
};

using CryptoResult = base::Result<std::string, CryptoError>;

// Key of 16, 24 or 32 bytes (AES-128/192/256); other lengths fail at kCipher.
CryptoResult Seal(std::string_view key, std::string_view plaintext);
// The plaintext. kNonce when shorter than the nonce; kOpen when authentication fails.
CryptoResult Open(std::string_view key, std::string_view sealed);

}  // namespace common::crypto
