/*
 * Checks a parsed configuration file against kSettingKinds and turns the first value of a wrong
 * TOML type into a one-line error. CheckKinds takes the rows in table order: CheckEnclosing first
 * looks at the tables above the key, then the value itself is looked up and tested by Fits. Both
 * kinds of failure are worded by Misfit, which gets the wanted type as text. A setting that is
 * absent passes.
 */
#include "config/setting_kinds.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace config {
namespace {

// What the file holds, with its article, as the type lines say it.
std::string_view TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a floating-point number";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    case toml::node_type::date_time:
      return "a date-time";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

// An empty array passes, since all_of holds when there are no items.
bool IsTextArray(const toml::node& node) {
  const toml::array* array = node.as_array();
  return array != nullptr && std::all_of(array->begin(), array->end(),
                                         [](const toml::node& item) { return item.is_string(); });
}

bool Fits(const toml::node& node, Kind kind) {
  switch (kind) {
    case Kind::kText:
      return node.is_string();
    case Kind::kInteger:
      return node.is_integer();
    // Only the type is judged here: a string that holds no digits passes too.
    case Kind::kIntegerOrText:
      return node.is_integer() || node.is_string();
    case Kind::kBoolean:
      return node.is_boolean();
    case Kind::kTextList:
      return IsTextArray(node);
    case Kind::kTextOrTextList:
      return node.is_string() || IsTextArray(node);
  }
  return false;
}

// The environment variable that also sets `key`, as Lookup derives it.
std::string VariableOf(std::string_view key) {
  // "openapi.ca_file" gives OPENAPI_CA_FILE: the underscore already there stays, so it can't be
  // told from a former dot.
  std::string name(key);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return c == '.' ? '_' : static_cast<char>(std::toupper(c));
  });
  return name;
}

// An array where an array of texts belongs is named by its first item that
// is not one.
base::Status Misfit(std::string_view path, const std::string& what, std::string_view wanted,
                    const toml::node& found) {
  std::string line = "config file " + std::string(path) + ": " + what + " must be " +
                     std::string(wanted) + ", not " + std::string(TypeName(found));
  const toml::node* at = &found;
  // The words of `wanted` steer this: both KindName texts that allow an array contain "array", and
  // rewording them would lose the item's type and line. Where only "a string" or "a table" is
  // wanted, the array is reported as a whole.
  if (const toml::array* array = found.as_array();
      array != nullptr && wanted.find("array") != std::string_view::npos) {
    auto item = std::find_if(array->begin(), array->end(),
                             [](const toml::node& node) { return !node.is_string(); });
    if (item != array->end()) {
      line += " holding " + std::string(TypeName(*item));
      // In an array spread over several lines, the line number is then the item's, not that of the
      // opening bracket.
      at = &*item;
    }
  }
  line += " (line " + std::to_string(at->source().begin.line) + ")";
  return base::Fail(line);
}

// Each part of `key` before its last must be a table when it is there.
base::Status CheckEnclosing(const toml::table& store, std::string_view key, std::string_view path) {
  // For "openapi.host" this checks "openapi" alone; a key "a.b.c" would have "a" checked, then
  // "a.b".
  for (std::size_t dot = key.find('.'); dot != std::string_view::npos;
       dot = key.find('.', dot + 1)) {
    const std::string_view part = key.substr(0, dot);
    const toml::node* node = store.at_path(part).node();
    // Without this parent nothing below it can exist, so the setting is merely unset.
    if (node == nullptr) return base::Ok{};
    if (!node->is_table()) return Misfit(path, std::string(part), "a table", *node);
  }
  return base::Ok{};
}

}  // namespace

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::kText:
      return "a string";
    case Kind::kInteger:
      return "an integer";
    case Kind::kIntegerOrText:
      return "an integer or a string";
    case Kind::kBoolean:
      return "a boolean";
    case Kind::kTextList:
      return "an array of strings";
    case Kind::kTextOrTextList:
      return "a string or an array of strings";
  }
  return "";
}

base::Status CheckKinds(const toml::table& store, std::string_view path) {
  for (const SettingKind& setting : kSettingKinds) {
    // Must come before the lookup: with `openapi = 5` there is no node at "openapi.host", and the
    // setting would pass as absent.
    if (base::Status enclosing = CheckEnclosing(store, setting.key, path); !enclosing) {
      return enclosing;
    }
    const toml::node* node = store.at_path(setting.key).node();
    if (node == nullptr || Fits(*node, setting.kind)) continue;
    return Misfit(
        path, "setting " + std::string(setting.key) + " (variable " + VariableOf(setting.key) + ")",
        KindName(setting.kind), *node);
  }
  return base::Ok{};
}

}  // namespace config
