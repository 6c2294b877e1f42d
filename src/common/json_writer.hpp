#pragma once

#include <cstddef>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

namespace common {

// A text this long is given room in its output before it is written, so that
// the output never moves while holding it (a huge argument held twice); the
// room after it takes what usually follows. Shared by the JSON and the query
// writers.
inline constexpr std::size_t kLongText = 4096;
inline constexpr std::size_t kRoomAfterLongText = 4096;

// Shortest digits that read back as the same double, in plain positional
// notation (never an exponent): 1, 0.5, 0.0000001, 1000000000000000000000.
std::string FormatDoublePositional(double value);

// Compact JSON with object members in ascending byte order at every level and
// every number written as the double it holds: positional for magnitudes in
// [1e-6, 1e21), otherwise as 1e+21 / 1e-7. Invalid UTF-8 is replaced, never thrown.
std::string WriteJson(const nlohmann::json& value);

// One member of an object that WriteJsonObject writes.
struct JsonMember {
  const std::string& key;
  const nlohmann::json& value;
};

// The object of `members`, given in ascending key order, as WriteJson writes
// an object: for an object assembled from several without copying their values.
std::string WriteJsonObject(std::span<const JsonMember> members);

}  // namespace common
