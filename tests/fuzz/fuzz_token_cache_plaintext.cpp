// The token cache's plaintext, sealed with the right key: whatever JSON (or
// not) it holds, the look-up hands back the plaintext itself with its token,
// or an error that quotes no value of the token record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "common/crypto/aes_gcm.hpp"
#include "token_cache_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string plaintext(reinterpret_cast<const char*>(data), size);
  common::crypto::CryptoResult sealed = common::crypto::Seal(fuzzing::kCacheKey, plaintext);
  if (!sealed) std::abort();
  service::Token r = fuzzing::LookUp(sealed.value());
  fuzzing::CheckNoSecrets(r);
  if (r) {
    // Only a token that is not due is used as it stands, and it is the file's.
    if (r.reply.body != plaintext || r.access_token.empty()) std::abort();
    // Bytes that are not UTF-8 are read as U+FFFD, as in every reply, and an
    // escape is read as what it stands for; only a strictly valid text
    // without escapes must hand back its token byte for byte.
    if (nlohmann::json::accept(plaintext) && plaintext.find('\\') == std::string::npos &&
        plaintext.find(r.access_token) == std::string::npos) {
      std::abort();
    }
    return 0;
  }
  // The record checker names kinds and fields only: its texts for the token
  // record hold no digit, so no numeric token can show through them.
  const std::string& e = r.error();
  const std::string checker = "解析数据字段失败：";
  if (e.rfind(checker, 0) == 0 &&
      e.find_first_of("0123456789", checker.size()) != std::string::npos) {
    std::abort();
  }
  return 0;
}
