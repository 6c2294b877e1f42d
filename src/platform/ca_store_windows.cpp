// Schannel verifies against the system's store, which it reads itself.

#include "platform/platform.hpp"

namespace platform {

base::Result<CaStore> FindCaStore() {
  return CaStore{"", "", "the Windows certificate store"};
}

}  // namespace platform
