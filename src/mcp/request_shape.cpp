#include "mcp/request_shape.hpp"

namespace mcp {
namespace {

const char* KindName(ParamKind kind) {
  return kind == ParamKind::kString ? "string" : "object";
}

bool Fits(const Json& value, ParamKind kind) {
  return kind == ParamKind::kString ? value.is_string() : value.is_object();
}

std::optional<std::string> CheckMembers(const Json& object, const std::vector<ParamField>& fields,
                                        const std::string& path) {
  for (const ParamField& field : fields) {
    auto it = object.find(field.name);
    if (it == object.end() || it->is_null()) continue;
    std::string where = path + "." + field.name;
    if (!Fits(*it, field.kind)) {
      return where + ": expected " + KindName(field.kind) + ", got " + it->type_name();
    }
    if (!field.members.empty()) {
      if (auto fault = CheckMembers(*it, field.members, where)) return fault;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckParams(const Json& message, const std::vector<ParamField>& fields) {
  auto params = message.find("params");
  if (params == message.end() || params->is_null()) return std::nullopt;
  if (!params->is_object()) {
    return std::string("params: expected object, got ") + params->type_name();
  }
  static const std::vector<ParamField> meta = {{"_meta", ParamKind::kObject, {}}};
  if (auto fault = CheckMembers(*params, meta, "params")) return fault;
  return CheckMembers(*params, fields, "params");
}

}  // namespace mcp
