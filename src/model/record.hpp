#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace model {

struct Record;

// The type of one field, or of a whole decode target.
struct FieldType {
  enum class Kind { kText, kInteger, kNumber, kList, kRecord, kOptionalRecord };
  Kind kind = Kind::kText;
  const Record* record = nullptr;          // kRecord, kOptionalRecord
  std::shared_ptr<const FieldType> element;  // kList
};

FieldType Text();
FieldType Integer();  // JSON number without fraction or exponent, fits int64
FieldType Number();   // any JSON number
FieldType ListOf(FieldType element);
FieldType RecordOf(const Record& record);    // held by value
FieldType Optional(const Record& record);    // held by reference; may be missing

struct Field {
  std::string name;                    // e.g. "CustomPersonNums"
  std::optional<std::string> json_key; // e.g. "custom_person_nums"; none: matched by name
  FieldType type;
};

// A reply record declared as data: its name (for error texts) and its fields.
struct Record {
  std::string name;
  std::vector<Field> fields;
};

// Tests a reply's "data" against a target with the decoding rules of the
// reply reader: members matched by JSON key ignoring ASCII case (an exact match
// preferred), fields without key matched by name, unknown members ignored,
// null and absent members pass. Returns the reader-style error, or "" when it fits.
std::string Check(const nlohmann::json& data, const FieldType& target);

// The member of an object whose key matches `key` exactly, else ignoring ASCII
// letter case; nullptr when none.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view key);

}  // namespace model
