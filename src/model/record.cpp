#include "model/record.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "base/ascii.hpp"

namespace model {
namespace {

using Json = nlohmann::json;

// The field a member feeds: the exact key wins, otherwise the first field whose
// key differs only in ASCII letter case.
const Field* FieldFor(const Record& record, std::string_view member) {
  for (const Field& f : record.fields) {
    if (f.key == member) return &f;
  }
  for (const Field& f : record.fields) {
    if (base::EqualsIgnoringAsciiCase(f.key, member)) return &f;
  }
  return nullptr;
}

std::string TypeName(const FieldType& type) {
  switch (type.kind) {
    case FieldType::Kind::kText:
      return "text";
    case FieldType::Kind::kInteger:
      return "integer";
    case FieldType::Kind::kNumber:
      return "number";
    case FieldType::Kind::kList:
      return "list of " + (type.element ? TypeName(*type.element) : std::string("?"));
    case FieldType::Kind::kRecord:
    case FieldType::Kind::kOptionalRecord:
      return type.record != nullptr ? type.record->name : "record";
  }
  return "?";
}

// How the offending JSON value is named in an error: its kind, and for
// numbers the number itself, so "1.5 into integer" explains itself, unless
// the value is a secret.
std::string Describe(const Json& value, bool secret) {
  switch (value.type()) {
    case Json::value_t::string:
      return "string";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::object:
      return "object";
    case Json::value_t::array:
      return "array";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return secret ? std::string("number") : "number " + value.dump();
    default:
      return value.type_name();
  }
}

bool IsInt64(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return true;
  return value.is_number_unsigned() &&
         value.get<std::uint64_t>() <=
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

bool Fits(const Json& value, const FieldType& type) {
  switch (type.kind) {
    case FieldType::Kind::kText:
      return value.is_string();
    case FieldType::Kind::kInteger:
      return IsInt64(value);
    case FieldType::Kind::kNumber:
      return value.is_number();
    case FieldType::Kind::kList:
      return value.is_array();
    case FieldType::Kind::kRecord:
    case FieldType::Kind::kOptionalRecord:
      return value.is_object();
  }
  return false;
}

// Where a value sits, for the error text: a record's field, or the target
// itself; and whether a secret record encloses it.
struct Place {
  const Record* record = nullptr;
  std::string_view key;
  bool secret = false;
};

std::string Mismatch(const Json& value, const FieldType& type, const Place& place) {
  std::string where = place.record == nullptr
                          ? std::string("value")
                          : "field " + place.record->name + "." + std::string(place.key);
  bool secret = place.secret || (type.record != nullptr && type.record->secret);
  return "cannot read " + Describe(value, secret) + " into " + where + " of type " + TypeName(type);
}

// Recursion follows the declared type, not the data, so its depth is bounded
// by the record declarations however deeply a reply nests.
base::Status CheckAt(const Json& value, const FieldType& type, const Place& place) {
  if (value.is_null()) return base::Ok{};
  if (!Fits(value, type)) return base::Fail(Mismatch(value, type, place));
  if (type.kind == FieldType::Kind::kList) {
    if (!type.element) return base::Ok{};
    for (const Json& element : value) {
      if (base::Status fits = CheckAt(element, *type.element, place); !fits) return fits;
    }
    return base::Ok{};
  }
  if (type.kind == FieldType::Kind::kRecord || type.kind == FieldType::Kind::kOptionalRecord) {
    if (type.record == nullptr) return base::Ok{};
    // Every member is checked against the field it would fill, so case
    // variants of one key ("id" and "ID") are each held to that field's type.
    for (const auto& [key, member] : value.items()) {
      const Field* field = FieldFor(*type.record, key);
      if (field == nullptr) continue;
      Place inner{type.record, field->key, place.secret || type.record->secret};
      if (base::Status fits = CheckAt(member, field->type, inner); !fits) return fits;
    }
  }
  return base::Ok{};
}

bool RecordScanned(base::JsonScan& scan, const Record* record) {
  bool empty = false;
  if (!scan.Open('{', empty)) return false;
  std::string key;  // one buffer for every name, most too long to fit inline
  for (bool more = !empty; more;) {
    key.clear();
    if (!scan.Key(&key)) return false;
    const Field* field = record != nullptr ? FieldFor(*record, key) : nullptr;
    // Every member is held to its field, repeated names included: stricter
    // than the document, which keeps only the last, so never more lenient.
    if (!(field != nullptr ? CertainlyFits(scan, field->type) : scan.Skip())) return false;
    if (!scan.Next('}', more)) return false;
  }
  return true;
}

bool ListScanned(base::JsonScan& scan, const FieldType* element) {
  bool empty = false;
  if (!scan.Open('[', empty)) return false;
  for (bool more = !empty; more;) {
    if (!(element != nullptr ? CertainlyFits(scan, *element) : scan.Skip())) return false;
    if (!scan.Next(']', more)) return false;
  }
  return true;
}

}  // namespace

bool CertainlyFits(base::JsonScan& scan, const FieldType& type) {
  const char next = scan.Peek();
  if (next == 'n') return scan.Word("null");
  switch (type.kind) {
    case FieldType::Kind::kText:
      return next == '"' && scan.Text(nullptr);
    case FieldType::Kind::kInteger: {
      base::JsonNumber number;
      return scan.Number(number) && number.whole;
    }
    case FieldType::Kind::kNumber: {
      base::JsonNumber number;
      return scan.Number(number);
    }
    case FieldType::Kind::kList:
      return next == '[' && ListScanned(scan, type.element.get());
    case FieldType::Kind::kRecord:
    case FieldType::Kind::kOptionalRecord:
      return next == '{' && RecordScanned(scan, type.record);
  }
  return false;
}

FieldType Text() {
  return FieldType{FieldType::Kind::kText, nullptr, nullptr};
}
FieldType Integer() {
  return FieldType{FieldType::Kind::kInteger, nullptr, nullptr};
}
FieldType Number() {
  return FieldType{FieldType::Kind::kNumber, nullptr, nullptr};
}
Field Text(std::string key) {
  return Field{std::move(key), Text()};
}
Field Integer(std::string key) {
  return Field{std::move(key), Integer()};
}
Field Number(std::string key) {
  return Field{std::move(key), Number()};
}
Field Member(std::string key, FieldType type) {
  return Field{std::move(key), std::move(type)};
}

FieldType ListOf(FieldType element) {
  return FieldType{FieldType::Kind::kList, nullptr,
                   std::make_shared<const FieldType>(std::move(element))};
}
FieldType RecordOf(const Record& record) {
  return FieldType{FieldType::Kind::kRecord, &record, nullptr};
}
FieldType Optional(const Record& record) {
  return FieldType{FieldType::Kind::kOptionalRecord, &record, nullptr};
}

base::Status Check(const nlohmann::json& data, const FieldType& target) {
  return CheckAt(data, target, Place{});
}

std::optional<FieldType> TypeOf(const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::kAny:
      return std::nullopt;
    case Shape::Kind::kText:
      return Text();
    case Shape::Kind::kRecord:
      return RecordOf(shape.record());
    case Shape::Kind::kListOfRecords:
      return ListOf(RecordOf(shape.record()));
  }
  return std::nullopt;
}

const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  if (auto it = object.find(key); it != object.end()) return &*it;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (base::EqualsIgnoringAsciiCase(it.key(), key)) return &*it;
  }
  return nullptr;
}

}  // namespace model
