#pragma once

// The raw cipher calls behind aes_gcm.hpp, one source file per crypto
// library; the build picks exactly one. Layout, key checks and the wording of
// refusals stay in aes_gcm.cpp so every backend reads and writes the same
// files and says the same things.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "common/crypto/aes_gcm.hpp"

namespace common::crypto::backend {

inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;

inline base::Failure<CryptoError> Refused(Stage stage, std::string cause) {
  return base::Fail(CryptoError{stage, std::move(cause)});
}

// `key` is 16, 24 or 32 bytes and `nonce` kNonceSize bytes (the caller checks).
// Seal gives ciphertext | tag; Open takes the same and gives the plaintext,
// failing at Stage::kOpen when the tag does not match.
CryptoResult SealRaw(std::string_view key, std::string_view nonce, std::string_view plaintext);
CryptoResult OpenRaw(std::string_view key, std::string_view nonce, std::string_view body);

// `size` bytes from the system's cryptographic random source.
CryptoResult RandomBytes(std::size_t size);

}  // namespace common::crypto::backend
