#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "mcp/types.hpp"

namespace mcp {

// A tool definition as "tools/list" shows it.
struct Tool {
  std::string name;
  std::string description;
  Json properties = Json::object();   // parameter name -> parameter schema
  std::vector<std::string> required;  // in declaration order

  // {"annotations":…,"description":…,"inputSchema":…,"name":…}, members sorted
  // by key at every level; "description" left out when empty, "required" when
  // no parameter is required.
  [[nodiscard]] Json ToJson() const;
};

// Options that build a definition, applied in the order written, so a
// declaration reads like the table it comes from.
struct PropertyDraft {
  Json schema;
  bool required = false;
};
using PropertyOption = std::function<void(PropertyDraft&)>;
using ToolOption = std::function<void(Tool&)>;

Tool NewTool(std::string name, std::initializer_list<ToolOption> options);

ToolOption WithDescription(std::string text);
ToolOption WithString(std::string name, std::initializer_list<PropertyOption> options = {});
ToolOption WithNumber(std::string name, std::initializer_list<PropertyOption> options = {});
ToolOption WithObject(std::string name, std::initializer_list<PropertyOption> options = {});

PropertyOption Required();
PropertyOption Description(std::string text);
// Held as a double; written as a JSON integer when whole (1, not 1.0).
PropertyOption DefaultNumber(double value);
PropertyOption DefaultString(std::string value);
PropertyOption Enum(std::vector<std::string> values);
// A literal JSON Schema fragment, reaching the client exactly as written.
PropertyOption Properties(Json fragment);

}  // namespace mcp
