#include "mcp/tool.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

namespace mcp {

Json Tool::ToJson() const {
  Json input_schema = {{"type", "object"}, {"properties", properties}};
  if (!required.empty()) input_schema["required"] = required;
  Json tool = {
      {"name", name},
      {"inputSchema", std::move(input_schema)},
      {"annotations", {{"destructiveHint", true}, {"openWorldHint", true}}},
  };
  if (!description.empty()) tool["description"] = description;
  return tool;
}

Tool NewTool(std::string name, std::initializer_list<ToolOption> options) {
  Tool tool;
  tool.name = std::move(name);
  for (const auto& option : options) option(tool);
  return tool;
}

ToolOption WithDescription(std::string text) {
  return [text = std::move(text)](Tool& tool) { tool.description = text; };
}

namespace {

ToolOption Parameter(std::string name, Json schema, std::initializer_list<PropertyOption> options) {
  PropertyDraft draft{std::move(schema), false};
  for (const auto& option : options) option(draft);
  return [name = std::move(name), draft = std::move(draft)](Tool& tool) {
    if (draft.required) tool.required.push_back(name);
    tool.properties[name] = draft.schema;
  };
}

}  // namespace

ToolOption WithString(std::string name, std::initializer_list<PropertyOption> options) {
  return Parameter(std::move(name), {{"type", "string"}}, options);
}

ToolOption WithNumber(std::string name, std::initializer_list<PropertyOption> options) {
  return Parameter(std::move(name), {{"type", "number"}}, options);
}

ToolOption WithObject(std::string name, std::initializer_list<PropertyOption> options) {
  return Parameter(std::move(name), {{"type", "object"}, {"properties", Json::object()}}, options);
}

PropertyOption Required() {
  return [](PropertyDraft& draft) { draft.required = true; };
}

PropertyOption Description(std::string text) {
  return [text = std::move(text)](PropertyDraft& draft) { draft.schema["description"] = text; };
}

PropertyOption DefaultNumber(double value) {
  return [value](PropertyDraft& draft) {
    // Whole defaults are written as integers, the way the client expects 480, not 480.0.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15) {
      draft.schema["default"] = static_cast<std::int64_t>(value);
    } else {
      draft.schema["default"] = value;
    }
  };
}

PropertyOption DefaultString(std::string value) {
  return [value = std::move(value)](PropertyDraft& draft) { draft.schema["default"] = value; };
}

PropertyOption Enum(std::vector<std::string> values) {
  return [values = std::move(values)](PropertyDraft& draft) { draft.schema["enum"] = values; };
}

PropertyOption Properties(Json fragment) {
  return [fragment = std::move(fragment)](PropertyDraft& draft) {
    draft.schema["properties"] = fragment;
  };
}

}  // namespace mcp
