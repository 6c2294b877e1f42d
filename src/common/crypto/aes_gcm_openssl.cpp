/*
 * Encrypts and decrypts single AES-GCM messages through OpenSSL's EVP calls and fetches random
 * bytes from RAND_bytes. Sealing and opening each build their own context, have Setup key it, run
 * the data through and then settle the tag; the context is freed on every return path. Calls share
 * no state here except OpenSSL's per-thread error queue, which is emptied when a failure is
 * reported so that old entries don't colour a later one.
 */
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

#include "common/crypto/aes_gcm_backend.hpp"

namespace common::crypto::backend {
namespace {

// EVP lengths are int; a token reply never comes near that limit, but a
// larger input must fail rather than be truncated.
constexpr std::size_t kMaxEvpLength = std::numeric_limits<int>::max() - kTagSize;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL's queued error text, or `fallback` when the queue is empty. These
// texts name the failing routine only, never the data it worked on.
std::string OpensslError(const char* fallback) {
  // Takes the oldest queued entry, then drops the rest, so a later failure on this thread cannot
  // pick up stale text.
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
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

// A context keyed for one message; a failed result names the stage that refused.
base::Result<base::Ok, CryptoError> Setup(std::string_view key, std::string_view nonce,
                                          bool encrypt, CipherCtx& ctx) {
  const EVP_CIPHER* cipher = CipherFor(key.size());
  if (cipher == nullptr) {
    return Refused(Stage::kCipher, "invalid key size " + std::to_string(key.size()));
  }
  ctx.reset(EVP_CIPHER_CTX_new());
  if (!ctx) return Refused(Stage::kGcm, OpensslError("cannot allocate cipher context"));
  auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  // The order matters: the cipher is chosen first, then the nonce length, and only then are key
  // and nonce loaded, since the length decides how many nonce bytes are read. Null arguments leave
  // that part of the context as it is.
  if (init(ctx.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      init(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1) {
    return Refused(Stage::kGcm, OpensslError("cannot set up GCM"));
  }
  return base::Ok{};
}

}  // namespace

CryptoResult SealRaw(std::string_view key, std::string_view nonce, std::string_view plaintext) {
  CipherCtx ctx(nullptr, &EVP_CIPHER_CTX_free);
  if (auto ready = Setup(key, nonce, true, ctx); !ready) return base::Fail(ready.error());
  if (plaintext.size() > kMaxEvpLength) return Refused(Stage::kGcm, "plaintext too large");

  // Room for the tag behind the ciphertext: 100 bytes of plaintext give 116, with the tag at
  // offset 100.
  std::string out(plaintext.size() + kTagSize, '\0');
  int written = 0;
  // An empty plaintext skips the update and leaves `written` at 0; the final step still yields a
  // tag.
  if (!plaintext.empty() && EVP_EncryptUpdate(ctx.get(), Bytes(out), &written, Bytes(plaintext),
                                              static_cast<int>(plaintext.size())) != 1) {
    return Refused(Stage::kGcm, OpensslError("encryption failed"));
  }
  int tail = 0;
  // The tag can be read only after the final step has completed it.
  if (EVP_EncryptFinal_ex(ctx.get(), Bytes(out) + written, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          Bytes(out) + plaintext.size()) != 1) {
    return Refused(Stage::kGcm, OpensslError("encryption failed"));
  }
  return out;
}

CryptoResult OpenRaw(std::string_view key, std::string_view nonce, std::string_view body) {
  // The lower bound also keeps the subtraction below from wrapping; a body of exactly 16 bytes is
  // a tag over empty text.
  if (body.size() < kTagSize || body.size() > kMaxEvpLength) {
    return Refused(Stage::kOpen, "message authentication failed");
  }
  CipherCtx ctx(nullptr, &EVP_CIPHER_CTX_free);
  if (auto ready = Setup(key, nonce, false, ctx); !ready) return base::Fail(ready.error());
  std::size_t text_size = body.size() - kTagSize;
  // A copy, because the control call takes a non-const pointer.
  std::string tag(body.substr(text_size));
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1) {
    return Refused(Stage::kGcm, OpensslError("cannot set up GCM"));
  }
  std::string plain(text_size, '\0');
  int written = 0;
  int tail = 0;
  // The update writes plaintext before it is authenticated; the final step compares the tag, so
  // `plain` is returned only after that succeeds.
  if ((text_size > 0 && EVP_DecryptUpdate(ctx.get(), Bytes(plain), &written, Bytes(body),
                                          static_cast<int>(text_size)) != 1) ||
      EVP_DecryptFinal_ex(ctx.get(), Bytes(plain) + written, &tail) != 1) {
    ERR_clear_error();
    return Refused(Stage::kOpen, "message authentication failed");
  }
  return plain;
}

CryptoResult RandomBytes(std::size_t size) {
  std::string out(size, '\0');
  if (RAND_bytes(Bytes(out), static_cast<int>(size)) != 1) {
    return Refused(Stage::kRandom, OpensslError("random source failed"));
  }
  return out;
}

}  // namespace common::crypto::backend
