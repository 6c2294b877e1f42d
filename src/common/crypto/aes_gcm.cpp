/*
 * Wraps the backend's raw AES-GCM calls in a format where the nonce travels in front of the
 * ciphertext and tag. Seal joins the parts and Open splits them by fixed sizes; a failure at one
 * step returns at once as a CryptoError.
 */
#include "common/crypto/aes_gcm.hpp"

#include "common/crypto/aes_gcm_backend.hpp"

namespace common::crypto {
namespace {

using backend::kNonceSize;
using backend::kTagSize;
using backend::Refused;

bool ValidKeySize(std::string_view key) {
  return key.size() == 16 || key.size() == 24 || key.size() == 32;
}

}  // namespace

CryptoResult Seal(std::string_view key, std::string_view plaintext) {
  if (!ValidKeySize(key)) {
    return Refused(Stage::kCipher, "invalid key size " + std::to_string(key.size()));
  }
  CryptoResult nonce = backend::RandomBytes(kNonceSize);
  if (!nonce) return nonce;
  CryptoResult body = backend::SealRaw(key, nonce.value(), plaintext);
  if (!body) return body;
  return nonce.value() + body.value();
}

CryptoResult Open(std::string_view key, std::string_view sealed) {
  if (!ValidKeySize(key)) {
    return Refused(Stage::kCipher, "invalid key size " + std::to_string(key.size()));
  }
  if (sealed.size() < kNonceSize) {
    return Refused(Stage::kNonce, "sealed data shorter than the nonce");
  }
  // One cause for every refusal: a short tail, a wrong key and altered bytes
  // must not be told apart by whoever reads the message.
  const std::string kAuthFailed = "message authentication failed";
  std::string_view body = sealed.substr(kNonceSize);
  // Inputs of 12 to 27 bytes end here. At 28 the body is a tag alone, which an empty plaintext
  // seals to, so the backend must judge it.
  if (body.size() < kTagSize) return Refused(Stage::kOpen, kAuthFailed);
  CryptoResult plain = backend::OpenRaw(key, sealed.substr(0, kNonceSize), body);
  // Only kOpen is reworded; failures at other stages keep the backend's cause.
  if (!plain && plain.error().stage == Stage::kOpen) return Refused(Stage::kOpen, kAuthFailed);
  return plain;
}

}  // namespace common::crypto
