#include "mcp/tool.hpp"

#include <algorithm>
#include <vector>

#include "mcp/json_text.hpp"

namespace mcp {
namespace {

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

// Object members without the `"required":[…],` that sits right before the
// "type" of a scalar schema. Members are sorted, so a schema's "required"
// is always followed by its "type".
std::string WithoutScalarRequired(std::string_view members) {
  static constexpr std::string_view kRequired = R"("required":[)";
  std::string out;
  size_t from = 0;
  // For "a":{"required":["x"],"type":"string"} the keyword is found at 5 and its "]," at 20, so
  // the bytes before 5 are copied and from moves to 22, giving "a":{"type":"string"}.
  for (size_t at = members.find(kRequired); at != std::string_view::npos;
       at = members.find(kRequired, at + 1)) {
    const size_t close = members.find("],", at);
    if (close == std::string_view::npos) break;
    const std::string_view next = members.substr(close + 2);
    // An object schema keeps its list: from stays put, so the stretch is copied by a later append.
    // The first test also guarantees seven characters, so the second substr cannot throw.
    if (next.substr(0, 7) != R"("type":)" || next.substr(7, 8) == R"("object")") continue;
    out.append(members.substr(from, at - from));
    from = close + 2;
  }
  out.append(members.substr(from));
  return out;
}

// `"key":json,` where `json` is not empty.
void AppendJsonMember(std::string& out, std::string_view key, std::string_view json) {
  if (json.empty()) return;
  out += key;
  out += json;
  out += ',';
}

// "name":{"default":…,"description":…,"enum":…,"maximum":…,"minimum":…,"properties":…,"type":…}
void AppendParam(std::string& out, const Param& param, bool modern) {
  jsonrpc::AppendJsonString(out, param.name);
  out += ":{";
  AppendJsonMember(out, R"("default":)", param.default_value);
  if (!param.description.empty()) {
    out += R"("description":)";
    jsonrpc::AppendJsonString(out, param.description);
    out += ',';
  }
  AppendJsonMember(out, R"("enum":)", param.enum_values);
  AppendJsonMember(out, R"("maximum":)", param.maximum);
  AppendJsonMember(out, R"("minimum":)", param.minimum);
  // An object always carries its members, even none.
  if (param.type == ParamType::kObject) {
    out += R"("properties":{)";
    out += modern ? WithoutScalarRequired(param.properties) : std::string(param.properties);
    out += "},";
  }
  out += R"("type":")";
  out += TypeName(param.type);
  out += R"("})";
}

std::string_view Annotations(ToolEffect effect, bool modern) {
  if (!modern) return R"({"destructiveHint":true,"openWorldHint":true})";
  switch (effect) {
    case ToolEffect::kReadsOnly:
      return R"({"openWorldHint":true,"readOnlyHint":true})";
    case ToolEffect::kCreates:
      return R"({"destructiveHint":false,"openWorldHint":true,"readOnlyHint":false})";
    case ToolEffect::kDeletes:
      return R"({"destructiveHint":true,"openWorldHint":true,"readOnlyHint":false})";
    case ToolEffect::kUnstated:
      break;
  }
  return R"({"openWorldHint":true})";
}

}  // namespace

std::string Tool::Listed(Era era) const {
  const bool modern = era == Era::kModern;
  std::vector<const Param*> by_name;
  by_name.reserve(params.size());
  for (const Param& param : params) by_name.push_back(&param);
  std::stable_sort(by_name.begin(), by_name.end(),
                   [](const Param* a, const Param* b) { return a->name < b->name; });

  std::string out = R"({"annotations":)";
  out += Annotations(effect, modern);
  out += ',';
  if (!description.empty()) {
    out += R"("description":)";
    jsonrpc::AppendJsonString(out, description);
    out += ',';
  }
  out += R"("inputSchema":{"properties":{)";
  for (const Param* param : by_name) {
    if (out.back() != '{') out += ',';
    AppendParam(out, *param, modern);
  }
  out += '}';
  bool any_required = false;
  for (const Param& param : params) {
    if (!param.required) continue;
    out += any_required ? "," : R"(,"required":[)";
    jsonrpc::AppendJsonString(out, param.name);
    any_required = true;
  }
  if (any_required) out += ']';
  out += R"(,"type":"object"},"name":)";
  jsonrpc::AppendJsonString(out, name);
  if (modern && !title.empty()) {
    out += R"(,"title":)";
    jsonrpc::AppendJsonString(out, title);
  }
  out += '}';
  return out;
}

}  // namespace mcp
