#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_read.hpp"
#include "base/result.hpp"

namespace model {

struct Record;

// The type of one field, or of a whole decode target.
struct FieldType {
  enum class Kind { kText, kInteger, kNumber, kList, kRecord, kOptionalRecord };
  Kind kind = Kind::kText;
  const Record* record = nullptr;            // kRecord, kOptionalRecord
  std::shared_ptr<const FieldType> element;  // kList
};

FieldType Text();
FieldType Integer();  // JSON number without fraction or exponent, fits int64
FieldType Number();   // any JSON number
FieldType ListOf(FieldType element);
// Both keep a pointer to the record, which must outlive the type. The checker
// treats them alike; the two kinds only mirror how a reply declares the field.
FieldType RecordOf(const Record& record);
FieldType Optional(const Record& record);  // may be missing

struct Field {
  std::string name;                     // e.g. "CustomPersonNums"
  std::optional<std::string> json_key;  // e.g. "custom_person_nums"; none: matched by name
  FieldType type;
};

// A reply record declared as data: its name (for error texts) and its fields.
// A secret record's values, and everything nested in them, are never quoted
// in an error text: only their kind is named.
struct Record {
  std::string name;
  std::vector<Field> fields;
  bool secret = false;
};

// Tests a reply's "data" against a target with the decoding rules of the
// reply reader: members matched by JSON key ignoring ASCII case (an exact match
// preferred), fields without key matched by name, unknown members ignored,
// null and absent members pass. Fails with the reader-style error.
base::Status Check(const nlohmann::json& data, const FieldType& target);

// Check's verdict on the next value of `scan`, reached without building it:
// true only when Check would pass that value. False when Check would fail it,
// and for whatever the scan leaves to the general parser; the caller then
// reads the document and asks Check, for the verdict and its text.
bool CertainlyFits(base::JsonScan& scan, const FieldType& type);

// The type of the field of `record` whose JSON key (or, without one, name) is
// `key`; nullptr when there is none.
const FieldType* MemberOf(const Record& record, std::string_view key);

// The member of an object whose key matches `key` exactly, else ignoring ASCII
// letter case; nullptr when none.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view key);

}  // namespace model
