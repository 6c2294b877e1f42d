#include "mcp/request_shape.hpp"

#include <vector>

namespace mcp {
namespace {

enum class Kind { kString, kObject };

struct Field {
  const char* name;
  Kind kind;
  std::vector<Field> members;  // checked inside an object field
};

struct Shape {
  std::string_view method;
  std::vector<Field> params;
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"initialize",
       {{"protocolVersion", Kind::kString, {}},
        {"capabilities", Kind::kObject, {}},
        {"clientInfo",
         Kind::kObject,
         {{"name", Kind::kString, {}}, {"version", Kind::kString, {}}}}}},
      {"ping", {}},
      {"tools/list", {{"cursor", Kind::kString, {}}}},
      {"tools/call", {{"name", Kind::kString, {}}, {"arguments", Kind::kObject, {}}}},
      {"resources/list", {{"cursor", Kind::kString, {}}}},
      {"resources/templates/list", {{"cursor", Kind::kString, {}}}},
      {"resources/read", {{"uri", Kind::kString, {}}, {"arguments", Kind::kObject, {}}}},
      {"logging/setLevel", {{"level", Kind::kString, {}}}},
  };
  return shapes;
}

const char* KindName(Kind kind) {
  return kind == Kind::kString ? "string" : "object";
}

bool Fits(const Json& value, Kind kind) {
  return kind == Kind::kString ? value.is_string() : value.is_object();
}

std::optional<std::string> CheckMembers(const Json& object, const std::vector<Field>& fields,
                                        const std::string& path) {
  for (const Field& field : fields) {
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

// Every params object may carry "_meta", which must be an object.
std::optional<std::string> CheckParams(const Json& message, const std::vector<Field>& fields) {
  auto params = message.find("params");
  if (params == message.end() || params->is_null()) return std::nullopt;
  if (!params->is_object()) {
    return std::string("params: expected object, got ") + params->type_name();
  }
  static const std::vector<Field> meta = {{"_meta", Kind::kObject, {}}};
  if (auto fault = CheckMembers(*params, meta, "params")) return fault;
  return CheckMembers(*params, fields, "params");
}

const Shape* FindShape(std::string_view method) {
  for (const Shape& shape : Shapes()) {
    if (shape.method == method) return &shape;
  }
  return nullptr;
}

}  // namespace

bool IsDecodedMethod(std::string_view method) {
  return FindShape(method) != nullptr;
}

std::optional<std::string> CheckRequestShape(std::string_view method, const Json& message) {
  const Shape* shape = FindShape(method);
  if (shape == nullptr) return std::nullopt;
  return CheckParams(message, shape->params);
}

std::optional<std::string> CheckNotificationShape(const Json& message) {
  return CheckParams(message, {});
}

}  // namespace mcp
