#pragma once

// What --check tells of the upload settings: each upload folder and the
// size cap, one line each.

#include <string>
#include <vector>

#include "config/config.hpp"

namespace server {

struct CheckLine {
  bool ok = false;
  std::string name;
  std::string detail;
};

// `extras_on`: whether the added tools are listed at all. Nothing without
// upload folders unless the added tools are on.
std::vector<CheckLine> UploadChecks(const config::Settings& settings, bool extras_on);

}  // namespace server
