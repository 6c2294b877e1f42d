/*
 * Pins down when a JSON value fits a described record and what the error says when it does not,
 * then how a member is looked up by key. Tests parse a JSON text, pass it with a target type to
 * Check through CheckText, and compare the resulting text, where an empty one means a fit. The
 * sample records are built once and shared; tests on key clashes and secret records define their
 * own.
 */
#include "model/record.hpp"

#include <gtest/gtest.h>

namespace {

using model::Field;
using model::FieldType;
using model::Record;
using Json = nlohmann::json;

// The checker's error text, "" when the data fits.
std::string CheckText(const Json& data, const FieldType& target) {
  base::Status fits = model::Check(data, target);
  return fits ? std::string() : fits.error();
}

// A small reply shaped like the catalog's: scalars, a nested optional record,
// a list of records, a list of integers, and a field in another letter case.
const Record kItem{"Item", {{"id", model::Integer()}, {"name", model::Text()}}};
const Record kOwner{"Owner", {{"nick", model::Text()}}};
// Objects at namespace scope in one file are initialized in the order they are defined, so kItem
// and kOwner have to stand above this record, which is built from them.
const Record kData{"SampleData",
                   {
                       {"total_count", model::Integer()},
                       {"score", model::Number()},
                       {"title", model::Text()},
                       {"owner", model::Optional(kOwner)},
                       {"list", model::ListOf(model::RecordOf(kItem))},
                       {"ids", model::ListOf(model::Integer())},
                       {"Remark", model::Text()},
                   }};

TEST(Check, AcceptsFittingAndMissingValues) {
  // Null is accepted at each level: as the whole value, as a field and as a list element. A whole
  // number such as 7 fits a number field, and the two long integers are the lowest and highest
  // signed 64-bit values, so both ends of the range are included.
  const char* fitting[] = {
      R"({})",
      R"({"total_count": 3, "score": 1.5, "title": "t", "owner": {"nick": "n"},
          "list": [{"id": 1, "name": "a"}, {"id": -2}], "ids": [1, 2], "Remark": "r"})",
      R"({"score": 7, "total_count": -9223372036854775808, "ids": [9223372036854775807]})",
      R"({"total_count": null, "title": null, "owner": null, "list": null, "ids": [null]})",
      R"({"list": [null, {"id": null}]})",
      R"({"unknown": "anything", "nested": {"deep": [1, "x"]}})",
      R"({"TOTAL_COUNT": 1, "Title": "case-insensitive key", "remark": "by field name"})",
      R"(null)",
  };
  for (const char* text : fitting) {
    EXPECT_EQ(CheckText(Json::parse(text), model::RecordOf(kData)), "") << text;
  }
}

// Integers are judged by how the JSON was parsed, not by their value: 1.0 and 1e2 are whole but
// parse as floating point, so they are refused. 9223372036854775808 is one more than the signed
// 64-bit maximum and is refused as well.
TEST(Check, RejectsWrongKindsNamingRecordAndField) {
  struct Case {
    const char* data;
    const char* want;
  };
  // The error names the innermost record that has the field: a bad id inside the list is reported
  // as Item.id, not SampleData.list. If a list element itself has the wrong kind, the list's field
  // is named with the element's type, so [[]] gives SampleData.list of type Item. A key in another
  // case is reported under the field's declared name, as TITLE shows.
  const Case cases[] = {
      {R"({"total_count": "3"})",
       "cannot read string into field SampleData.total_count of type integer"},
      {R"({"total_count": 1.5})",
       "cannot read number 1.5 into field SampleData.total_count of type integer"},
      {R"({"total_count": 1.0})", "into field SampleData.total_count of type integer"},
      {R"({"total_count": 1e2})", "into field SampleData.total_count of type integer"},
      {R"({"total_count": 9223372036854775808})",
       "cannot read number 9223372036854775808 into field SampleData.total_count"},
      {R"({"total_count": true})", "cannot read bool into field SampleData.total_count"},
      {R"({"score": "1.5"})", "cannot read string into field SampleData.score of type number"},
      {R"({"title": 5})", "cannot read number 5 into field SampleData.title of type text"},
      {R"({"owner": "n"})", "cannot read string into field SampleData.owner of type Owner"},
      {R"({"owner": {"nick": 1}})", "cannot read number 1 into field Owner.nick of type text"},
      {R"({"list": {"id": 1}})",
       "cannot read object into field SampleData.list of type list of Item"},
      {R"({"list": [{"id": 1}, {"id": "2"}]})",
       "cannot read string into field Item.id of type integer"},
      {R"({"list": [[]]})", "cannot read array into field SampleData.list of type Item"},
      {R"({"ids": [1, 2.5]})", "cannot read number 2.5 into field SampleData.ids of type integer"},
      {R"({"Remark": 1})", "cannot read number 1 into field SampleData.Remark of type text"},
      {R"({"TITLE": 1})", "cannot read number 1 into field SampleData.title of type text"},
  };
  for (const auto& c : cases) {
    std::string err = CheckText(Json::parse(c.data), model::RecordOf(kData));
    // A substring match lets a case leave out parts of the message, such as how 1.0 or 1e2 is
    // printed.
    EXPECT_NE(err.find(c.want), std::string::npos) << c.data << " gave: " << err;
  }
}

TEST(Check, TargetOfTheWrongKind) {
  // At the top there is no record or field to name, so the message says "value" instead.
  EXPECT_EQ(CheckText(Json::parse("[]"), model::RecordOf(kData)),
            "cannot read array into value of type SampleData");
  EXPECT_EQ(CheckText(Json::parse(R"("x")"), model::ListOf(model::Text())),
            "cannot read string into value of type list of text");
  EXPECT_EQ(CheckText(Json::parse(R"("x")"), model::Text()), "");
  EXPECT_EQ(CheckText(Json::parse("[1, 2]"), model::ListOf(model::Integer())), "");
}

// Every case variant of a key feeds the same field, so each one must fit it,
// not only the one a lookup would pick.
TEST(Check, EveryCaseVariantOfAKeyIsChecked) {
  // In both lines the exact key "title" fits and the misfit sits under a variant, so a check that
  // stopped at the exact key would wrongly report a fit.
  EXPECT_NE(CheckText(Json::parse(R"({"title": "ok", "Title": 5})"), model::RecordOf(kData)), "");
  EXPECT_NE(CheckText(Json::parse(R"({"TITLE": 5, "title": "ok"})"), model::RecordOf(kData)), "");
}

// "id" exact beats "ID" by case: a record with both keys must route each
// member to its own field.
TEST(Check, ExactKeyPreferredOverCaseVariant) {
  // "ID" is declared first on purpose: if the first match by case won, the 7 under "id" would be
  // tried against the text field and refused.
  const Record both{"Both", {{"ID", model::Text()}, {"id", model::Integer()}}};
  EXPECT_EQ(CheckText(Json::parse(R"({"ID": "text", "id": 7})"), model::RecordOf(both)), "");
  // The text would fit the "ID" field, so the error proves that "id" went to the integer field.
  EXPECT_NE(CheckText(Json::parse(R"({"id": "text"})"), model::RecordOf(both)), "");
  // "Id" matches neither exactly; the first field matching by case takes it.
  EXPECT_EQ(CheckText(Json::parse(R"({"Id": "text"})"), model::RecordOf(both)), "");
}

// A secret record's values never reach an error text, at any depth and
// whether the record is the target itself or a field's type; a plain record's
// numbers still do.
TEST(Check, SecretRecordNamesKindsNotValues) {
  // Not secret by itself; it becomes so only when reached through the secret record below, and the
  // last expectation of this test checks the contrast.
  const Record inner{"Inner", {{"pin", model::Text()}}};
  // The closing true is what marks the record as secret. Holder, which contains it, is left plain,
  // so its case shows that the field's type alone is enough to hide the number.
  const Record secret{"Token",
                      {{"value", model::Text()},
                       {"parts", model::ListOf(model::Integer())},
                       {"inner", model::RecordOf(inner)}},
                      true};
  const Record holder{"Holder", {{"token", model::RecordOf(secret)}}};
  struct Case {
    const char* data;
    FieldType target;
    const char* want;
  };
  const Case cases[] = {
      {R"({"value": 987654321012})", model::RecordOf(secret),
       "cannot read number into field Token.value of type text"},
      {R"(987654321012)", model::RecordOf(secret), "cannot read number into value of type Token"},
      {R"({"parts": [1, 987654.5]})", model::RecordOf(secret),
       "cannot read number into field Token.parts of type integer"},
      {R"({"inner": {"pin": 987654321012}})", model::RecordOf(secret),
       "cannot read number into field Inner.pin of type text"},
      {R"({"token": 987654321012})", model::RecordOf(holder),
       "cannot read number into field Holder.token of type Token"},
      {R"({"token": {"value": 987654321012}})", model::RecordOf(holder),
       "cannot read number into field Token.value of type text"},
  };
  for (const auto& c : cases) {
    // The whole text is compared, not a part of it, so a value slipping in anywhere would fail the
    // case.
    EXPECT_EQ(CheckText(Json::parse(c.data), c.target), c.want) << c.data;
  }
  // The same field that hid its number under Token prints 987 when Inner is the target itself.
  EXPECT_EQ(CheckText(Json::parse(R"({"pin": 987})"), model::RecordOf(inner)),
            "cannot read number 987 into field Inner.pin of type text");
}

TEST(FindMember, ExactThenCaseInsensitive) {
  // Holds both "Code" and "code", so looking up "code" must give 2, the exact match, and not 1.
  Json obj = Json::parse(R"({"Code": 1, "code": 2, "MSG": "m", "data": null})");
  ASSERT_NE(model::FindMember(obj, "code"), nullptr);
  EXPECT_EQ(*model::FindMember(obj, "code"), 2);
  EXPECT_EQ(*model::FindMember(obj, "msg"), "m");
  ASSERT_NE(model::FindMember(obj, "DATA"), nullptr);
  // A member that is present but null gives a pointer to a null value, whereas an absent key gives
  // nullptr; callers can tell the two apart.
  EXPECT_TRUE(model::FindMember(obj, "DATA")->is_null());
  EXPECT_EQ(model::FindMember(obj, "trace_id"), nullptr);
  // A value that is not an object has no members, so "0" is not taken as an array index.
  EXPECT_EQ(model::FindMember(Json::array({1}), "0"), nullptr);
  // Only ASCII letters fold: "É" and "é" stay different keys.
  EXPECT_EQ(model::FindMember(Json::parse(R"({"\u00e9": 1})"), "\u00c9"), nullptr);
}

}  // namespace
