#include "mcp/tool.hpp"

#include <algorithm>
#include <vector>

namespace mcp {
namespace {

// Escapes as every other answer's writer does: quote, backslash and control
// characters; all other bytes, UTF-8 included, as they are. The texts are the
// catalog's own, valid UTF-8.
void AppendText(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string_view TypeName(ParamType type) {
  switch (type) {
    case ParamType::kNumber:
      return "number";
    case ParamType::kObject:
      return "object";
    case ParamType::kString:
      break;
  }
  return "string";
}

// "name":{"default":…,"description":…,"enum":…,"properties":…,"type":…}
void AppendParam(std::string& out, const Param& param) {
  AppendText(out, param.name);
  out += ":{";
  if (!param.default_value.empty()) {
    out += R"("default":)";
    out += param.default_value;
    out += ',';
  }
  if (!param.description.empty()) {
    out += R"("description":)";
    AppendText(out, param.description);
    out += ',';
  }
  if (!param.enum_values.empty()) {
    out += R"("enum":)";
    out += param.enum_values;
    out += ',';
  }
  // An object always carries its members, even none.
  if (param.type == ParamType::kObject) {
    out += R"("properties":{)";
    out += param.properties;
    out += "},";
  }
  out += R"("type":")";
  out += TypeName(param.type);
  out += R"("})";
}

}  // namespace

std::string Tool::Listed() const {
  std::vector<const Param*> by_name;
  by_name.reserve(params.size());
  for (const Param& param : params) by_name.push_back(&param);
  std::stable_sort(by_name.begin(), by_name.end(),
                   [](const Param* a, const Param* b) { return a->name < b->name; });

  std::string out = R"({"annotations":{"destructiveHint":true,"openWorldHint":true},)";
  if (!description.empty()) {
    out += R"("description":)";
    AppendText(out, description);
    out += ',';
  }
  out += R"("inputSchema":{"properties":{)";
  for (const Param* param : by_name) {
    if (out.back() != '{') out += ',';
    AppendParam(out, *param);
  }
  out += '}';
  bool any_required = false;
  for (const Param& param : params) {
    if (!param.required) continue;
    out += any_required ? "," : R"(,"required":[)";
    AppendText(out, param.name);
    any_required = true;
  }
  if (any_required) out += ']';
  out += R"(,"type":"object"},"name":)";
  AppendText(out, name);
  out += '}';
  return out;
}

}  // namespace mcp
