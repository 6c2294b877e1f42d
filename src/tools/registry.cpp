#include "tools/registry.hpp"

#include "tools/catalog.hpp"

namespace tools {

const Catalog& AllTools() {
  // Four keys differ from their tool's name; the key only holds the entry, the
  // server registers and calls every tool under its name.
  static const Catalog map = [] {
    Catalog all;
    for (Catalog family : {AccountTools(), VideoTools(), AudioTools(), CustomisedPersonTools(),
                           CustomisedAudioManTools(), FileManageTools()}) {
      all.merge(family);
    }
    return all;
  }();
  return map;
}

const Catalog& ExtraTools() {
  static const Catalog map = WaitTools();
  return map;
}

}  // namespace tools
