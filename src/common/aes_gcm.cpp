#include "common/aes_gcm.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

namespace common::crypto {
namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr std::size_t kMaxEvpLength = std::numeric_limits<int>::max() - kTagSize;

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

SealResult Failure(Stage stage, std::string cause) {
  SealResult r;
  r.failed_at = stage;
  r.error = std::move(cause);
  return r;
}

const EVP_CIPHER* CipherFor(std::size_t key_size) {
  switch (key_size) {
    case 16:
      return EVP_aes_128_gcm();
    case 24:
      return EVP_aes_192_gcm();
    case 32:
      return EVP_aes_256_gcm();
    default:
      return nullptr;
  }
}

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* Bytes(std::string& s) {
  return reinterpret_cast<unsigned char*>(s.data());
}

// Sets up a context for `key`; a failed result names the stage that refused.
SealResult Setup(std::string_view key, bool encrypt, CipherCtx& ctx) {
  const EVP_CIPHER* cipher = CipherFor(key.size());
  if (cipher == nullptr) {
    return Failure(Stage::kCipher, "invalid key size " + std::to_string(key.size()));
  }
  ctx.reset(EVP_CIPHER_CTX_new());
  if (!ctx) return Failure(Stage::kGcm, OpensslError("cannot allocate cipher context"));
  int ok = encrypt ? EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr)
                   : EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr);
  if (ok != 1 || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1) {
    return Failure(Stage::kGcm, OpensslError("cannot set up GCM"));
  }
  return {};
}

}  // namespace

SealResult Seal(std::string_view key, std::string_view plaintext) {
  CipherCtx ctx(nullptr, &EVP_CIPHER_CTX_free);
  if (SealResult r = Setup(key, true, ctx); !r) return r;

  std::string out(kNonceSize + plaintext.size() + kTagSize, '\0');
  unsigned char* nonce = Bytes(out);
  if (RAND_bytes(nonce, kNonceSize) != 1) {
    return Failure(Stage::kRandom, OpensslError("random source failed"));
  }
  if (EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), nonce) != 1) {
    return Failure(Stage::kGcm, OpensslError("cannot set up GCM"));
  }
  unsigned char* cipher_text = nonce + kNonceSize;
  int written = 0;
  // EVP lengths are int; a token reply never comes near that limit, but a
  // larger input must fail rather than be truncated.
  if (plaintext.size() > kMaxEvpLength) {
    return Failure(Stage::kGcm, "plaintext too large");
  }
  if (!plaintext.empty() && EVP_EncryptUpdate(ctx.get(), cipher_text, &written, Bytes(plaintext),
                                              static_cast<int>(plaintext.size())) != 1) {
    return Failure(Stage::kGcm, OpensslError("encryption failed"));
  }
  int tail = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), cipher_text + written, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          cipher_text + plaintext.size()) != 1) {
    return Failure(Stage::kGcm, OpensslError("encryption failed"));
  }
  SealResult r;
  r.bytes = std::move(out);
  return r;
}

SealResult Open(std::string_view key, std::string_view sealed) {
  CipherCtx ctx(nullptr, &EVP_CIPHER_CTX_free);
  if (SealResult r = Setup(key, false, ctx); !r) return r;

  if (sealed.size() < static_cast<std::size_t>(kNonceSize)) {
    return Failure(Stage::kNonce, "sealed data shorter than the nonce");
  }
  // One cause for every refusal: a short tail, a wrong key and altered bytes
  // must not be told apart by whoever reads the message.
  const std::string kAuthFailed = "message authentication failed";
  std::string_view body = sealed.substr(kNonceSize);
  if (body.size() < static_cast<std::size_t>(kTagSize) || body.size() > kMaxEvpLength) {
    return Failure(Stage::kOpen, kAuthFailed);
  }
  std::size_t text_size = body.size() - kTagSize;
  std::string tag(body.substr(text_size));
  if (EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(sealed)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1) {
    return Failure(Stage::kGcm, OpensslError("cannot set up GCM"));
  }
  std::string plain(text_size, '\0');
  int written = 0;
  if (text_size > 0 && EVP_DecryptUpdate(ctx.get(), Bytes(plain), &written, Bytes(body),
                                         static_cast<int>(text_size)) != 1) {
    ERR_clear_error();
    return Failure(Stage::kOpen, kAuthFailed);
  }
  int tail = 0;
  if (EVP_DecryptFinal_ex(ctx.get(), Bytes(plain) + written, &tail) != 1) {
    ERR_clear_error();
    return Failure(Stage::kOpen, kAuthFailed);
  }
  SealResult r;
  r.bytes = std::move(plain);
  return r;
}

}  // namespace common::crypto
