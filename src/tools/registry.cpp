#include "tools/registry.hpp"

namespace tools {

const ToolMapType& ToolMap() {
  static const ToolMapType map;
  return map;
}

}  // namespace tools
