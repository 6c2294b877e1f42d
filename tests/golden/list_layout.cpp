#include "golden/list_layout.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace golden {
namespace {

using Doc = nlohmann::ordered_json;

// Where a member the layout lacks goes among its siblings.
constexpr std::array<std::string_view, 12> kKeywordOrder = {
    "name", "type",        "default",     "items",      "minimum",  "maximum",
    "enum", "description", "inputSchema", "properties", "required", "annotations"};

size_t KeywordRank(std::string_view key) {
  const auto* found = std::find(kKeywordOrder.begin(), kKeywordOrder.end(), key);
  return static_cast<size_t>(found - kKeywordOrder.begin());
}

// Where a value sits.
struct Place {
  std::string_view key;  // the member name it is the value of; "" for the root and array elements
  bool property_map = false;  // a schema's "properties": its keys are names, not keywords
  bool tool = false;          // an element of the tool list
  bool parameters = false;    // the property map of a tool's input schema
  bool parameter = false;     // a member of it
};

// The place of the member `key` of an object at `place`.
Place MemberPlace(Place place, std::string_view key) {
  const bool map = !place.property_map && key == "properties";
  return {.key = key,
          .property_map = map,
          .parameters = map && place.key == "inputSchema",
          .parameter = place.parameters};
}

const Doc* Child(const Doc* layout, std::string_view key) {
  if (layout == nullptr || !layout->is_object()) return nullptr;
  auto it = layout->find(std::string(key));
  return it == layout->end() ? nullptr : &*it;
}

// The same tool in the layout's list.
const Doc* SameTool(const Doc* layout, const Doc& tool) {
  if (layout == nullptr || !layout->is_array()) return nullptr;
  for (const Doc& old : *layout) {
    if (old.is_object() && old.value("name", "") == tool.value("name", "")) return &old;
  }
  return nullptr;
}

Doc Arranged(const Doc& value, const Doc* layout, Place place) {
  if (value.is_array()) {
    Doc out = Doc::array();
    for (size_t i = 0; i < value.size(); ++i) {
      const Doc* old = place.key == "tools" ? SameTool(layout, value[i])
                       : layout != nullptr && layout->is_array() && i < layout->size()
                           ? &(*layout)[i]
                           : nullptr;
      out.push_back(Arranged(value[i], old, {.key = {}, .tool = place.key == "tools"}));
    }
    return out;
  }
  if (!value.is_object()) return value;
  std::vector<std::pair<size_t, std::string>> keys;
  for (const auto& [key, member] : value.items()) {
    size_t rank = 1000 + (place.property_map ? kKeywordOrder.size() : KeywordRank(key));
    if (layout != nullptr && layout->is_object()) {
      size_t at = 0;
      for (const auto& [old_key, old_member] : layout->items()) {
        if (old_key == key) rank = at;
        ++at;
      }
    }
    keys.emplace_back(rank, key);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Doc out = Doc::object();
  for (const auto& [rank, key] : keys) {
    out[key] = Arranged(value[key], Child(layout, key), MemberPlace(place, key));
  }
  return out;
}

bool HasOwnProperties(const Doc& object) {
  auto it = object.find("properties");
  return it != object.end() && it->is_object() && !it->empty();
}

bool SpreadOut(const Doc& value, Place place, bool root) {
  if (value.is_array()) return place.key == "tools";
  if (!value.is_object()) return false;
  // A parameter of many members reads better one member a line.
  if (root || place.tool || (place.parameter && value.size() > 3)) return true;
  if (place.property_map) return !value.empty();
  return HasOwnProperties(value);
}

void Print(std::string& out, const Doc& value, Place place, int indent, bool root = false) {
  if (!value.is_structured()) {
    out += value.dump(-1, ' ', false, Doc::error_handler_t::strict);
    return;
  }
  const bool object = value.is_object();
  const bool spread = SpreadOut(value, place, root);
  out += object ? '{' : '[';
  bool first = true;
  for (const auto& [key, member] : value.items()) {
    if (!first) out += spread ? "," : ", ";
    first = false;
    if (spread) out += '\n' + std::string(indent + 2, ' ');
    Place inner{.key = {}, .tool = !object && place.key == "tools"};
    if (object) {
      out += Doc(key).dump(-1, ' ', false, Doc::error_handler_t::strict) + ": ";
      inner = MemberPlace(place, key);
    }
    Print(out, member, inner, indent + 2);
  }
  if (spread && !first) out += '\n' + std::string(indent, ' ');
  out += object ? '}' : ']';
}

}  // namespace

std::string PrintList(const Doc& result, const Doc& layout) {
  const Doc arranged = Arranged(result, layout.is_object() ? &layout : nullptr, {});
  std::string out;
  Print(out, arranged, {}, 0, true);
  out += '\n';
  return out;
}

}  // namespace golden
