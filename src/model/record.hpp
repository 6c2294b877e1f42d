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

// A field is the open API's member name and its type. The names are the open
// API's own (snake case, a few in camel case) and cannot be chosen here.
struct Field {
  std::string key;  // e.g. "custom_person_nums"
  FieldType type;
};

// Fields by key, so that a record's declaration reads as one list.
Field Text(std::string key);
Field Integer(std::string key);
Field Number(std::string key);
Field Member(std::string key, FieldType type);

// A reply record declared as data: its name and its fields. The names are the
// open API's own type names, quoted by error texts, and stay as they are.
// A secret record's values, and everything nested in them, are never quoted
// in an error text: only their kind is named.
struct Record {
  std::string name;
  std::vector<Field> fields;
  bool secret = false;
};

// What an endpoint accepts as its reply's "data", written as constant data
// beside the endpoint: anything, a text, one record, or a list of records.
struct Shape {
  enum class Kind { kAny, kText, kRecord, kListOfRecords };
  Kind kind = Kind::kAny;
  const Record& (*record)() = nullptr;  // kRecord, kListOfRecords
};

inline constexpr Shape kTextData{Shape::Kind::kText};
constexpr Shape RecordData(const Record& (*record)()) {
  return Shape{Shape::Kind::kRecord, record};
}
constexpr Shape ListData(const Record& (*record)()) {
  return Shape{Shape::Kind::kListOfRecords, record};
}

// The type a shape holds "data" to; none for kAny.
std::optional<FieldType> TypeOf(const Shape& shape);

// Tests a reply's "data" against a target with the decoding rules of the
// reply reader: members matched by key ignoring ASCII case (an exact match
// preferred), unknown members ignored,
// null and absent members pass. Fails with the reader-style error.
base::Status Check(const nlohmann::json& data, const FieldType& target);

// Check's verdict on the next value of `scan`, reached without building it:
// true only when Check would pass that value. False when Check would fail it,
// and for whatever the scan leaves to the general parser; the caller then
// reads the document and asks Check, for the verdict and its text.
bool CertainlyFits(base::JsonScan& scan, const FieldType& type);

// The member of an object whose key matches `key` exactly, else ignoring ASCII
// letter case; nullptr when none.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view key);

}  // namespace model
