// Schannel verifies against the system's store, which it reads itself.

#include "platform/platform.hpp"

namespace platform {

base::Result<CaStore> FindCaStore() {
  return CaStore{"", "", "the Windows certificate store (openapi.ca_file, when set, replaces it)"};
}

}  // namespace platform
