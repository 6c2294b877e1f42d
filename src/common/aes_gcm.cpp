/*
 * Seals a plaintext with AES-GCM into one string that carries its own nonce, and opens such
 * strings again. Both directions check the key length before calling the backend, and report
 * failures as a SealResult naming the stage.
 */
#include "common/aes_gcm.hpp"

#include "common/aes_gcm_backend.hpp"

namespace common::crypto {
namespace {

using backend::kNonceSize;
using backend::kTagSize;

SealResult Failure(Stage stage, std::string cause) {
  SealResult r;
  r.failed_at = stage;
  r.error = std::move(cause);
  return r;
}

bool IsAesKeySize(std::size_t size) {
  return size == 16 || size == 24 || size == 32;
}

}  // namespace

SealResult Seal(std::string_view key, std::string_view plaintext) {
  if (!IsAesKeySize(key.size())) {
    return Failure(Stage::kCipher, "invalid key size " + std::to_string(key.size()));
  }
  // Drawn anew for each call, because GCM loses its protection when a nonce repeats under one key.
  SealResult nonce = backend::RandomBytes(kNonceSize);
  if (!nonce) return nonce;
  SealResult body = backend::SealRaw(key, nonce.bytes, plaintext);
  if (!body) return body;
  // The nonce result becomes the answer: 5 plaintext bytes seal to 12 + 5 + 16 = 33.
  nonce.bytes += body.bytes;
  return nonce;
}

SealResult Open(std::string_view key, std::string_view sealed) {
  if (!IsAesKeySize(key.size())) {
    return Failure(Stage::kCipher, "invalid key size " + std::to_string(key.size()));
  }
  if (sealed.size() < kNonceSize) {
    return Failure(Stage::kNonce, "sealed data shorter than the nonce");
  }
  std::string_view body = sealed.substr(kNonceSize);
  if (body.size() < kTagSize) return Failure(Stage::kOpen, "message authentication failed");
  SealResult plain = backend::OpenRaw(key, sealed.substr(0, kNonceSize), body);
  // One cause for every refusal: a short tail, a wrong key and altered bytes
  // must not be told apart by whoever reads the message.
  if (plain.failed_at == Stage::kOpen) plain.error = "message authentication failed";
  // A failed result carries no bytes, whatever the backend left there.
  if (!plain) plain.bytes.clear();
  return plain;
}

}  // namespace common::crypto
