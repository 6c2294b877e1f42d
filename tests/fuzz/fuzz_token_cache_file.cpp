// The token cache file as raw bytes: truncated, altered or foreign files must
// end as an error value, never a crash, and never in a token.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "token_cache_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  service::Token r = fuzzing::LookUp(file);
  fuzzing::CheckNoSecrets(r);
  // Without the key no file authenticates, so no token can come out of it.
  if (!r.access_token.empty() || !r.reply.body.empty()) std::abort();
  return 0;
}
