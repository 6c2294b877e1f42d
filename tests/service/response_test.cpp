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
  };
  for (const auto& c : cases) {
    auto read = Envelope::Read(c.bytes);
    ASSERT_FALSE(read) << c.name;
    const std::string& err = read.error();
    EXPECT_NE(err.find(c.want), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(err.find("[json.exception"), std::string::npos) << err;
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
