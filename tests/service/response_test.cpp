#include "service/response.hpp"

#include <gtest/gtest.h>

namespace {

using service::Envelope;
using Json = nlohmann::json;

TEST(EnvelopeRead, ReadableEnvelopes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t code;
    std::string msg;
    std::optional<Json> data;
  };
  const Case cases[] = {
      {"full", R"({"code":0,"msg":"ok","data":{"a":1},"trace_id":"t"})", 0, "ok",
       Json::parse(R"({"a":1})")},
      {"failure code", R"({"code":40001,"msg":"secret wrong"})", 40001, "secret wrong",
       std::nullopt},
      {"data null is held", R"({"code":0,"data":null})", 0, "", Json(nullptr)},
      {"bare null", "null", 0, "", std::nullopt},
      {"empty object", " {} ", 0, "", std::nullopt},
      {"nulls leave defaults", R"({"code":null,"msg":null})", 0, "", std::nullopt},
      {"keys ignore ASCII case", R"({"CODE":-1,"Msg":"m","DATA":[1]})", -1, "m",
       Json::parse("[1]")},
      {"exact key preferred", R"({"Code":1,"code":2,"msg":"x"})", 2, "x", std::nullopt},
      {"largest code", R"({"code":9223372036854775807})", INT64_MAX, "", std::nullopt},
      {"invalid UTF-8 in a text", "{\"code\":0,\"msg\":\"a\xFF\"}", 0, "a\xEF\xBF\xBD",
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto read = Envelope::Read(c.bytes);
    ASSERT_TRUE(read) << c.name << ": " << read.error();
    const Envelope& resp = read.value();
    EXPECT_EQ(resp.code, c.code) << c.name;
    EXPECT_EQ(resp.message, c.msg) << c.name;
    EXPECT_EQ(resp.data, c.data) << c.name;
  }
}

TEST(EnvelopeRead, UnreadableEnvelopes) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* want;  // part of the error text
  };
  const Case cases[] = {
      {"empty body", "", "parse error"},
      {"HTML page", "<html><body>502</body></html>", "syntax error"},
      {"array", "[]", "cannot read array into value of type BaseResp"},
      {"string", R"("ok")", "cannot read string"},
      {"trailing garbage", R"({"code":0} x)", "parse error"},
      {"code with fraction", R"({"code":1.5})", "field BaseResp.code of type integer"},
      {"code 1.0", R"({"code":1.0})", "field BaseResp.code of type integer"},
      {"code with exponent", R"({"code":1e2})", "field BaseResp.code of type integer"},
      {"code as text", R"({"code":"0"})", "cannot read string into field BaseResp.code"},
      {"code past int64", R"({"code":9223372036854775808})", "field BaseResp.code"},
      {"msg not text", R"({"code":0,"msg":1})", "cannot read number 1 into field BaseResp.msg"},
      // The general parser builds every level: a reply of brackets alone
      // would take far more memory than its bytes.
      {"nested past 512", std::string(513, '[') + std::string(513, ']'),
       "reply nested deeper than 512 levels"},
      {"objects nested past 512",
       [] {
         std::string deep;
         for (int i = 0; i < 100000; ++i) deep += R"({"a":)";
         return deep + "1" + std::string(100000, '}');
       }(),
       "reply nested deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    auto read = Envelope::Read(c.bytes);
    ASSERT_FALSE(read) << c.name;
    const std::string& err = read.error();
    EXPECT_NE(err.find(c.want), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(err.find("[json.exception"), std::string::npos) << err;
  }
}

// A reply is one JSON value and nothing after it but white space. The general
// parser stops at a NUL byte as at the end of its input, so a NUL must not
// let a tail through that the same tail without it would not pass: both fail
// with the same text, and a NUL inside a text stays the fault it names.
TEST(EnvelopeRead, WholeReplyIsJudgedNulOrNot) {
  using namespace std::string_literals;
  const std::string junk(1 << 20, 'j');
  struct Case {
    const char* name;
    std::string bytes;
    std::string same_as;  // the reply whose error text this one's must equal
  } cases[] = {
      {"second envelope after NUL", "{\"code\":0,\"msg\":\"ok\"}\0{\"code\":500}"s,
       "{\"code\":0,\"msg\":\"ok\"}\1{\"code\":500}"s},
      {"NUL alone after the value", "{\"code\":0}\0"s, "{\"code\":0}\1"s},
      {"NUL after white space", "{\"code\":0} \r\n\0 "s, "{\"code\":0} \r\n\1 "s},
      {"NUL after a bare null", "null\0"s, "null\1"s},
      {"a megabyte of junk after NUL", "{\"code\":0}\0"s + junk, "{\"code\":0}\1"s + junk},
      {"NUL after invalid UTF-8", "{\"msg\":\"\xFF\"}\0x"s, "{\"msg\":\"\xFF\"}\1x"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = Envelope::Read(c.bytes);
    auto reference = Envelope::Read(c.same_as);
    ASSERT_FALSE(reference);
    EXPECT_FALSE(read);
    if (read) continue;
    EXPECT_EQ(read.error(), reference.error());
    EXPECT_NE(read.error().find("syntax error"), std::string::npos) << read.error();
  }

  auto inside = Envelope::Read("{\"code\":0,\"msg\":\"a\0b\"}"s);
  ASSERT_FALSE(inside);
  EXPECT_NE(inside.error().find("U+0000"), std::string::npos) << inside.error();
  auto blanks = Envelope::Read("{\"code\":7} \t\r\n "s);
  ASSERT_TRUE(blanks) << blanks.error();
  EXPECT_EQ(blanks.value().code, 7);
}

// The parser quotes the token it could not take; the token of a token reply
// must never reach an error text. Its quotes of single characters stay.
TEST(EnvelopeRead, ErrorTextsQuoteNoValueOfTheReply) {
  const std::string digits(400, '7');
  struct Case {
    std::string value;
    const char* want;
  } cases[] = {
      {digits, "number overflow parsing"},
      {"-" + digits, "number overflow parsing"},
      {"7e999", "number overflow parsing"},
      {"-x", "expected digit after '-'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 4));
    auto read = Envelope::Read(R"({"code":0,"data":{"access_token":)" + c.value + "}}");
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find(c.want), std::string::npos) << read.error();
    EXPECT_EQ(read.error().find("77"), std::string::npos) << read.error();
    EXPECT_EQ(read.error().find("999"), std::string::npos) << read.error();
  }
}

TEST(Envelope, ErrorAndCheckData) {
  Envelope resp;
  resp.code = -3;
  resp.message = "余额不足";
  EXPECT_TRUE(resp.IsError());
  EXPECT_EQ(resp.Error(), "CODE:-3, MSG:余额不足");

  const model::Record record{"R", {{"n", model::Integer()}}};
  const model::FieldType target = model::RecordOf(record);
  Envelope ok;
  EXPECT_FALSE(ok.IsError());
  EXPECT_TRUE(ok.CheckData(&target)) << "absent data leaves the target alone";
  ok.data = Json(nullptr);
  EXPECT_TRUE(ok.CheckData(&target));
  ok.data = Json::parse(R"({"n":"x"})");
  EXPECT_TRUE(ok.CheckData(nullptr)) << "no target: nothing to check";
  auto fits = ok.CheckData(&target);
  ASSERT_FALSE(fits);
  EXPECT_EQ(fits.error(), "cannot read string into field R.n of type integer");
}

// The one-pass verdict may only ever say yes where the full read says yes; a
// no sends the reply the long way, so every doubt may be a no.
TEST(ReplyCertainlyFits, SaysYesOnlyWhereTheFullReadDoes) {
  const model::Record item{"Item", {{"id", model::Text()}, {"n", model::Integer()}}};
  const model::Record record{"R",
                             {{"count", model::Integer()},
                              {"ratio", model::Number()},
                              {"items", model::ListOf(model::RecordOf(item))}}};
  const model::FieldType target = model::RecordOf(record);
  struct Case {
    std::string bytes;
    bool yes;
  };
  const Case cases[] = {
      {R"({"code":0,"msg":"ok","data":{"count":2,"ratio":0.5,"items":[{"id":"a","n":-1},null]}})",
       true},
      {R"({"trace_id":"t","code":0,"data":{"other":[1,{"x":"\u00e9"}],"count":null}})", true},
      {R"({"code":0})", true},
      {R"({"msg":"ok"})", true},
      {R"({"code":0,"data":null})", true},
      {R"( {"code" : -0 , "msg" : null} )", true},
      {R"({"code":1,"msg":"refused"})", false},  // an error: its text comes from the reader
      {R"({"code":0.0})", false},
      {R"({"Code":0})", false},
      {R"({"code":0,"code":0})", false},
      {R"({"code":0,"data":{"count":"2"}})", false},
      {R"({"code":0,"data":{"count":1.5}})", false},
      {R"({"code":0,"data":{"COUNT":2}})", true},
      {R"({"code":0,"data":{"items":[{"n":"x"}]}})", false},
      {R"({"code":0,"data":{"items":{}}})", false},
      {R"({"code":0,"data":[]})", false},
      {R"({"code":0,"data":{"ratio":1e400}})", false},
      {R"({"code":0,"data":{"count":12345678901234567890}})", false},
      {R"({"code":0} x)", false},
      {"{\"code\":0,\"msg\":\"a\xFF\"}", false},
      {"null", false},
      {"", false},
      {"[]", false},
  };
  for (const Case& c : cases) {
    const bool yes = service::ReplyCertainlyFits(c.bytes, &target);
    EXPECT_EQ(yes, c.yes) << c.bytes;
    if (!yes) continue;
    auto read = Envelope::Read(c.bytes);
    ASSERT_TRUE(read) << c.bytes;
    EXPECT_FALSE(read.value().IsError()) << c.bytes;
    EXPECT_TRUE(read.value().CheckData(&target)) << c.bytes;
  }
  EXPECT_TRUE(service::ReplyCertainlyFits(R"({"code":0,"data":"anything"})", nullptr));
}

}  // namespace
