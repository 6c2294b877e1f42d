#pragma once

#include <iosfwd>

namespace server {

// Checks the settings one by one, then obtains a token and calls
// get_user_info through the same middleware and handlers a client's call
// takes. Writes one line per check to `out`: "ok" and what was found, or
// "FAIL" with the fault and how to fix it; a check that needs a failed one is
// "skip". No line ever holds the application secret, the cache key, the
// token or a password of the base address. Returns 0 when every check passed,
// else 1.
int RunChecks(std::ostream& out);

}  // namespace server
