/*
 * Checks the types of request params against a tree of ParamField entries and gives lenient access
 * to single members. CheckParams settles the outer object and _meta, then CheckMembers walks down
 * the tree and stops at the first misfit.
 */
#include "mcp/request_shape.hpp"

namespace mcp {
namespace {

const char* KindName(ParamKind kind) {
  return kind == ParamKind::kString ? "string" : "object";
}

bool Fits(const Json& value, ParamKind kind) {
  return kind == ParamKind::kString ? value.is_string() : value.is_object();
}

base::Status CheckMembers(const Json& object, const std::vector<ParamField>& fields,
                          const std::string& path) {
  for (const ParamField& field : fields) {
    auto it = object.find(field.name);
    // Presence is not enforced: a missing or null member passes, and a handler that needs it must
    // check for itself. Members not listed in fields are ignored.
    if (it == object.end() || it->is_null()) continue;
    // The path is spelt out only where it is needed, not for every member that fits.
    const bool fits = Fits(*it, field.kind);
    if (fits && field.members.empty()) continue;
    // The path grows by one name per level, so a misfit under arguments reads "params.arguments.x:
    // expected string, got number".
    const std::string where = path + "." + field.name;
    if (!fits) {
      return base::Fail(where + ": expected " + KindName(field.kind) + ", got " + it->type_name());
    }
    if (base::Status inside = CheckMembers(*it, field.members, where); !inside) return inside;
  }
  return base::Ok{};
}

}  // namespace

const Json& Member(const Json& object, const char* key) {
  // Static, so that the returned reference stays valid; otherwise it points into object and lives
  // only as long as that does.
  static const Json absent;
  if (!object.is_object()) return absent;
  auto it = object.find(key);
  return it == object.end() ? absent : *it;
}

std::string TextMember(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

base::Status CheckParams(const Json& params, const std::vector<ParamField>& fields) {
  if (params.is_null()) return base::Ok{};
  if (!params.is_object()) {
    return base::Fail(std::string("params: expected object, got ") + params.type_name());
  }
  static const std::vector<ParamField> meta = {{"_meta", ParamKind::kObject, {}}};
  if (base::Status fits = CheckMembers(params, meta, "params"); !fits) return fits;
  return CheckMembers(params, fields, "params");
}

}  // namespace mcp
