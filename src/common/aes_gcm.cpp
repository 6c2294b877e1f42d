#include "common/aes_gcm.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

namespace common::crypto {
namespace {

constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// EVP lengths are int; a token reply never comes near that limit, but a
// larger input must fail rather than be truncated.
constexpr std::size_t kMaxLength = std::numeric_limits<int>::max() - kTagSize;

base::Failure<CryptoError> Refused(Stage stage, std::string cause) {
  return base::Fail(CryptoError{stage, std::move(cause)});
}

// ---- The cipher backend: OpenSSL. A port replaces these two functions. ----

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL's queued error text, or `fallback` when the queue is empty. These
// texts name the failing routine only, never the data it worked on.
std::string OpensslError(const char* fallback) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

base::Result<std::string, CryptoError> RandomNonce() {
  std::string nonce(kNonceSize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1) {
    return Refused(Stage::kRandom, OpensslError("random source failed"));
  }
  return nonce;
}

// AES-GCM over `input` with a key of 16, 24 or 32 bytes. Encrypting gives
// ciphertext | tag; decrypting takes ciphertext | tag and gives the plaintext,
// or kOpen when the tag does not match.
base::Result<std::string, CryptoError> Gcm(bool encrypt, std::string_view key,
                                           std::string_view nonce, std::string_view input) {
  const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_gcm()
                             : key.size() == 24 ? EVP_aes_192_gcm()
                                                : EVP_aes_256_gcm();
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return Refused(Stage::kGcm, OpensslError("cannot allocate cipher context"));
  const std::size_t text_size = encrypt ? input.size() : input.size() - kTagSize;
  std::string out(text_size + (encrypt ? kTagSize : 0), '\0');
  auto* text = reinterpret_cast<unsigned char*>(out.data());
  std::string tag(encrypt ? std::string(kTagSize, '\0') : std::string(input.substr(text_size)));
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce), -1) != 1 ||
      (!encrypt &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1)) {
    return Refused(Stage::kGcm, OpensslError("cannot set up GCM"));
  }
  const Stage fault = encrypt ? Stage::kGcm : Stage::kOpen;
  int written = 0;
  int tail = 0;
  if ((text_size > 0 && EVP_CipherUpdate(ctx.get(), text, &written, Bytes(input),
                                         static_cast<int>(text_size)) != 1) ||
      EVP_CipherFinal_ex(ctx.get(), text + written, &tail) != 1 ||
      (encrypt &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, text + text_size) != 1)) {
    if (!encrypt) ERR_clear_error();
    return Refused(fault, encrypt ? OpensslError("encryption failed") : "");
  }
  return out;
}

// ---- Framing, the same for every backend ----------------------------------

bool ValidKeySize(std::string_view key) {
  return key.size() == 16 || key.size() == 24 || key.size() == 32;
}

}  // namespace

CryptoResult Seal(std::string_view key, std::string_view plaintext) {
  if (!ValidKeySize(key)) {
    return Refused(Stage::kCipher, "invalid key size " + std::to_string(key.size()));
  }
  if (plaintext.size() > kMaxLength) return Refused(Stage::kGcm, "plaintext too large");
  CryptoResult nonce = RandomNonce();
  if (!nonce) return nonce;
  CryptoResult body = Gcm(true, key, nonce.value(), plaintext);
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
  if (body.size() < kTagSize || body.size() > kMaxLength) {
    return Refused(Stage::kOpen, kAuthFailed);
  }
  CryptoResult plain = Gcm(false, key, sealed.substr(0, kNonceSize), body);
  if (!plain && plain.error().stage == Stage::kOpen) return Refused(Stage::kOpen, kAuthFailed);
  return plain;
}

}  // namespace common::crypto
