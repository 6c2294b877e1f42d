#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mcp/era.hpp"

namespace mcp {

enum class ParamType { kString, kNumber, kObject };

// One parameter of a tool definition. Definitions are constant data that the
// catalogs declare as tables, e.g.
//   String("order").Description("排序规则").Enum(R"(["a","b"])")
// and nothing is built from them before a client asks for "tools/list". The
// JSON texts reach the client exactly as written, so they must be compact
// with the members of every object in ascending byte order, as the rest of
// the listing is.
struct Param {
  std::string_view name;
  ParamType type = ParamType::kString;
  bool required = false;
  std::string_view description;    // left out when empty
  std::string_view default_value;  // a JSON value, e.g. 1080 or "both"; left out when empty
  std::string_view enum_values;    // a JSON array; left out when empty
  std::string_view maximum;        // a JSON number; left out when empty
  std::string_view minimum;        // a JSON number; left out when empty
  std::string_view properties;     // an object's members without their braces; empty for none

  // A copy with one member set; declared before its callers, which clang
  // needs to evaluate them as constants.
  template <typename T>
  constexpr Param With(T Param::*member, T value) const {
    Param copy = *this;
    copy.*member = value;
    return copy;
  }
  constexpr Param Required() const { return With(&Param::required, true); }
  constexpr Param Description(std::string_view text) const {
    return With(&Param::description, text);
  }
  constexpr Param Default(std::string_view json) const { return With(&Param::default_value, json); }
  constexpr Param Enum(std::string_view json) const { return With(&Param::enum_values, json); }
  constexpr Param Maximum(std::string_view json) const { return With(&Param::maximum, json); }
  constexpr Param Minimum(std::string_view json) const { return With(&Param::minimum, json); }
  constexpr Param Properties(std::string_view members) const {
    return With(&Param::properties, members);
  }
};

constexpr Param Parameter(std::string_view name, ParamType type) {
  Param param;
  param.name = name;
  param.type = type;
  return param;
}
constexpr Param String(std::string_view name) {
  return Parameter(name, ParamType::kString);
}
constexpr Param Number(std::string_view name) {
  return Parameter(name, ParamType::kNumber);
}
constexpr Param Object(std::string_view name) {
  return Parameter(name, ParamType::kObject);
}

// What a call of the tool does to the world behind the open API, for the
// hints of the modern list. Unstated leaves the hints out.
enum class ToolEffect { kUnstated, kReadsOnly, kCreates, kDeletes };

// A tool definition as "tools/list" shows it, written as data, e.g.
//   {.name = "video", .description = "…", .params = kVideoIdParams, .title = "…",
//    .effect = ToolEffect::kReadsOnly}
// It refers to its texts and parameters without owning them: they must
// outlive every server it is registered with (string literals and
// namespace-scope arrays do). A new member with a default keeps every
// definition written so far as it is.
struct Tool {
  std::string_view name;
  std::string_view description = {};  // left out when empty
  std::span<const Param> params = {};
  // Only the modern list shows these; the legacy list keeps its fixed hints.
  std::string_view title = {};  // left out when empty
  ToolEffect effect = ToolEffect::kUnstated;
  // Runs off the reading loop in both eras: the server answers pings and
  // takes cancellations meanwhile, and its handler gets a CallControl.
  bool long_running = false;

  // {"annotations":…,"description":…,"inputSchema":…,"name":…}, members sorted
  // by key at every level; "required" lists the required parameters in
  // declaration order and is left out when there are none. The legacy form
  // marks every tool destructive; the modern one adds "title", states the
  // tool's effect and drops a "required" keyword that sits inside a number or
  // string property schema, which strict schema compilers refuse.
  [[nodiscard]] std::string Listed(Era era = Era::kLegacy) const;
};

}  // namespace mcp
