#include <gcrypt.h>

#include <cstdarg>
#include <memory>
#include <mutex>

#include "common/crypto/aes_gcm_backend.hpp"
#include "platform/platform.hpp"

namespace common::crypto::backend {
namespace {

struct HandleCloser {
  void operator()(gcry_cipher_hd_t h) const { gcry_cipher_close(h); }
};
using CipherHandle = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, HandleCloser>;

// libgcrypt's text for `err`: it names the condition, never the data.
std::string GcryptError(gcry_error_t err) {
  return gcry_strerror(err);
}

// libgcrypt's own notes would reach stderr outside the log line format (on
// Windows its entropy gatherer asks for disk statistics); failures come back
// as error codes anyway.
void DropLibraryNote(void*, int, const char*, va_list) {}

// The library must be initialised once before any other call. The token
// cache keeps no secret long enough for locked memory to matter, and without
// it libgcrypt would warn on stderr.
void Initialise() {
  static std::once_flag once;
  std::call_once(once, [] {
    gcry_set_log_handler(DropLibraryNote, nullptr);
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

int AlgorithmFor(std::size_t key_size) {
  switch (key_size) {
    case 16:
      return GCRY_CIPHER_AES128;
    case 24:
      return GCRY_CIPHER_AES192;
    case 32:
      return GCRY_CIPHER_AES256;
    default:
      return 0;
  }
}

// A handle keyed for one message; a failed result names the stage that refused.
base::Result<base::Ok, CryptoError> Setup(std::string_view key, std::string_view nonce,
                                          CipherHandle& handle) {
  Initialise();
  int algorithm = AlgorithmFor(key.size());
  if (algorithm == 0) {
    return Refused(Stage::kCipher, "invalid key size " + std::to_string(key.size()));
  }
  gcry_cipher_hd_t raw = nullptr;
  if (gcry_error_t err = gcry_cipher_open(&raw, algorithm, GCRY_CIPHER_MODE_GCM, 0)) {
    return Refused(Stage::kCipher, GcryptError(err));
  }
  handle.reset(raw);
  gcry_error_t err = gcry_cipher_setkey(raw, key.data(), key.size());
  if (!err) err = gcry_cipher_setiv(raw, nonce.data(), nonce.size());
  if (err) return Refused(Stage::kGcm, GcryptError(err));
  return base::Ok{};
}

}  // namespace

CryptoResult SealRaw(std::string_view key, std::string_view nonce, std::string_view plaintext) {
  CipherHandle handle;
  if (auto ready = Setup(key, nonce, handle); !ready) return base::Fail(ready.error());
  std::string out(plaintext.size() + kTagSize, '\0');
  gcry_error_t err = gcry_cipher_final(handle.get());
  if (!err)
    err = gcry_cipher_encrypt(handle.get(), out.data(), plaintext.size(), plaintext.data(),
                              plaintext.size());
  if (!err) err = gcry_cipher_gettag(handle.get(), out.data() + plaintext.size(), kTagSize);
  if (err) return Refused(Stage::kGcm, GcryptError(err));
  return out;
}

CryptoResult OpenRaw(std::string_view key, std::string_view nonce, std::string_view body) {
  if (body.size() < kTagSize) return Refused(Stage::kOpen, "message authentication failed");
  CipherHandle handle;
  if (auto ready = Setup(key, nonce, handle); !ready) return base::Fail(ready.error());
  std::size_t text_size = body.size() - kTagSize;
  std::string plain(text_size, '\0');
  gcry_error_t err = gcry_cipher_final(handle.get());
  if (!err)
    err = gcry_cipher_decrypt(handle.get(), plain.data(), text_size, body.data(), text_size);
  if (err) return Refused(Stage::kGcm, GcryptError(err));
  if (gcry_cipher_checktag(handle.get(), body.data() + text_size, kTagSize)) {
    return Refused(Stage::kOpen, "message authentication failed");
  }
  return plain;
}

CryptoResult RandomBytes(std::size_t size) {
  std::string out(size, '\0');
  if (base::Status filled = platform::SystemRandom(out.data(), size); !filled) {
    return Refused(Stage::kRandom, filled.error());
  }
  return out;
}

}  // namespace common::crypto::backend
