#pragma once

// Names a write of "cache.json" may find beside its target, and whether the
// write must take each away as a dead temporary file of its own. Every OS
// meets these; an OS's test adds the names only it can make.

namespace testsupport {

struct LeftoverName {
  const char* name;
  bool removed;
};

inline constexpr LeftoverName kLeftoverNames[] = {
    {"cache.json.orvane-tmp-a1B2c3", true},   {"cache.json.orvane-tmp-ZZZZZZ", true},
    {"cache.json.orvane-tmp-locked", false},   // a live writer holds it
    {"cache.json.orvane-tmp-linked", false},   // has a second name
    {"cache.json.orvane-tmp-a1B2c3d", false},  // suffix too long
    {"cache.json.orvane-tmp-a1.2c3", false},   // not the temporary alphabet
    {"cache.json.tmp-a1B2c3", false},          // another naming
    {"other.json.orvane-tmp-a1B2c3", false},   // another target's
    {"cache.json.orvane-tmp-dirdir", false},   // a directory
};

}  // namespace testsupport
