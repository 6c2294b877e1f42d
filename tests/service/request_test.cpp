#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "service/capture_stderr.hpp"
#include "service/client.hpp"
#include "support/fake_open_api.hpp"

namespace {

using service::Client;
using testsupport::Answer;
using testsupport::FakeOpenApi;
using testsupport::FakeReply;
using Json = nlohmann::json;

const model::Record& UserInfoReply() {
  static const model::Record record{
      "GetUserInfoData", {{"custom_person_nums", model::Integer()}, {"name", model::Text()}}};
  return record;
}

service::Endpoint At(std::string_view method, std::string_view path,
                     const model::Record& (*reply)() = nullptr) {
  return service::Endpoint{
      .method = method, .path = path, .data = reply ? model::RecordData(reply) : model::Shape{}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  return lines;
}

// Log lines carry a "YYYY/MM/DD hh:mm:ss " prefix; the rest is compared whole.
std::string WithoutTimestamp(const std::string& line) {
  static const std::regex prefix(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  EXPECT_TRUE(std::regex_search(line, prefix)) << line;
  return std::regex_replace(line, prefix, "");
}

class RequestTest : public ::testing::Test {
 protected:
  Client Service(const std::string& host) {
    Client s;
    s.host = host;
    s.http.timeout.value = std::chrono::seconds(5);
    return s;
  }
  Client Service() { return Service(api_.BaseUrl()); }

  FakeOpenApi api_;
};

TEST_F(RequestTest, GetSendsSortedEscapedQueryWithoutBody) {
  const std::string reply = R"({"code":0,"msg":"ok","data":{"custom_person_nums":2},"x":1})";
  api_.Reply("GET", "/open/v1/user_info", Answer(reply));
  Json params = {{"b", 1.0}, {"a", "x&y=z#w+v u/é"}, {"B", true}, {"empty", ""}, {"n", nullptr}};

  const service::Params maps[] = {nullptr, service::Params(params)};
  for (const service::Params p : maps) {
    api_.ClearRequests();
    auto s = Service();
    auto result = s.Call(At("GET", "/open/v1/user_info", UserInfoReply), p);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.body, reply);
    auto got = api_.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].body, "");
    EXPECT_FALSE(got[0].HasHeader("Content-Type"));
    EXPECT_FALSE(got[0].HasHeader("access_token"));
    EXPECT_EQ(got[0].target,
              p == nullptr ? "/open/v1/user_info?"
                           : "/open/v1/user_info?B=true&a=x%26y%3Dz%23w%2Bv%20u%2F%C3%A9&b=1&n=");
  }
}

TEST_F(RequestTest, PostSendsCompactSortedJsonAndToken) {
  api_.Reply("POST", "/open/v1/video/create", Answer(R"({"code":0,"data":null})"));
  Json params = Json::parse(R"({"z": {"d": 1, "c": 2.5}, "a": [1e21, 0.000001, -0.0], "m": ""})");
  auto s = Service();
  auto result = s.Call(At("POST", "/open/v1/video/create"), service::Params(params), "tok-123");
  ASSERT_TRUE(result) << result.error();
  ASSERT_TRUE(s.Call(At("POST", "/open/v1/video/create"), nullptr));

  auto got = api_.Requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].target, "/open/v1/video/create");
  EXPECT_EQ(got[0].body, R"({"a":[1e+21,0.000001,-0],"m":"","z":{"c":2.5,"d":1}})");
  EXPECT_EQ(got[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(got[0].Header("access_token"), "tok-123");
  EXPECT_EQ(got[1].body, "null");
  EXPECT_FALSE(got[1].HasHeader("access_token"));
}

// Added members go over the arguments under the same names, in key order
// with the rest, in a query and in a body alike; arguments that are no map
// leave the added members alone, and an endpoint without arguments sends none.
TEST_F(RequestTest, AddedMembersGoOverTheArguments) {
  api_.Reply("GET", "/open/v1/g", Answer(R"({"code":0})"));
  api_.Reply("POST", "/open/v1/p", Answer(R"({"code":0})"));
  const Json adds = {{"m", true}, {"z", "fixed"}};
  const Json params = {{"a", "1"}, {"m", false}, {"n", {{"k", 2.0}}}, {"zz", ""}};
  const Json not_a_map = Json::array({1.0});
  struct Case {
    const char* name;
    service::Endpoint endpoint;
    service::Params params;
    std::string sent;  // the query for a GET, the body for a POST
  } cases[] = {
      {"GET", At("GET", "/open/v1/g"), service::Params(params),
       "a=1&m=true&n=%7B%22k%22%3A2%7D&z=fixed"},
      {"GET, no arguments", At("GET", "/open/v1/g"), nullptr, "m=true&z=fixed"},
      {"POST", At("POST", "/open/v1/p"), service::Params(params),
       R"({"a":"1","m":true,"n":{"k":2},"z":"fixed","zz":""})"},
      {"POST, arguments no map", At("POST", "/open/v1/p"), service::Params(not_a_map),
       R"({"m":true,"z":"fixed"})"},
      {"POST, endpoint without arguments", At("POST", "/open/v1/p").WithoutArguments(),
       service::Params(params), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api_.ClearRequests();
    ASSERT_TRUE(Service().Call(c.endpoint, c.params, {}, service::Params(adds)));
    const auto got = api_.Requests();
    ASSERT_EQ(got.size(), 1u);
    if (c.endpoint.method == "GET") {
      EXPECT_EQ(got[0].query, c.sent);
    } else {
      EXPECT_EQ(got[0].body, c.sent);
    }
  }
}

TEST_F(RequestTest, MethodsOtherThanPostKeepTheQueryForm) {
  api_.Reply("DELETE", "/open/v1/file", Answer(R"({"code":0})"));
  api_.Reply("PUT", "/open/v1/file", Answer(R"({"code":0})"));
  Json params = {{"id", 7.0}};
  auto s = Service();
  ASSERT_TRUE(s.Call(At("DELETE", "/open/v1/file"), service::Params(params)));
  ASSERT_TRUE(s.Call(At("PUT", "/open/v1/file"), service::Params(params)));
  auto got = api_.Requests();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& r : got) {
    EXPECT_EQ(r.target, "/open/v1/file?id=7") << r.method;
    EXPECT_EQ(r.body, "") << r.method;
  }
}

TEST_F(RequestTest, AddressJoinsBasePathAndEndpoint) {
  struct Case {
    std::string base_suffix;
    std::string endpoint;
    std::string want_target;
  };
  const Case cases[] = {
      {"", "/open/v1/x", "/open/v1/x?"},
      {"/", "/open/v1/x", "/open/v1/x?"},
      {"/gateway", "/open/v1/x", "/gateway/open/v1/x?"},
      {"/gateway/", "//open/./v1//x", "/gateway/open/v1/x?"},
      {"/gateway/api/..", "/open/v1/x", "/gateway/open/v1/x?"},
      {"", "/open/v1/list/", "/open/v1/list/?"},
      {"/gateway", "/open/../../x/", "/x/?"},
  };
  for (const auto& c : cases) {
    api_.Reply("GET", c.want_target.substr(0, c.want_target.size() - 1), Answer(R"({"code":0})"));
    api_.ClearRequests();
    auto s = Service(api_.BaseUrl() + c.base_suffix);
    auto result = s.Call(At("GET", c.endpoint), nullptr);
    EXPECT_TRUE(result) << c.base_suffix << " + " << c.endpoint << ": "
                        << (result ? std::string() : result.error());
    auto got = api_.Requests();
    ASSERT_EQ(got.size(), 1u) << c.base_suffix << " + " << c.endpoint;
    EXPECT_EQ(got[0].target, c.want_target) << c.base_suffix << " + " << c.endpoint;
  }
}

TEST_F(RequestTest, UnusableBaseAddressFailsBeforeSendingAndLogsNothing) {
  const std::string port = std::to_string(api_.Port());
  const std::string bad[] = {
      "http://127.0.0.1:" + port + "\n",
      "http://127.0.0.1:" + port + "/a\tb",
      "http://127.0.0.1:abc",
      "http://[::1",
      "http://127.0.0.1 :" + port,
      "127.0.0.1:" + port,
      ":" + port,
      "http://127.0.0.1:" + port + "/%zz",
  };
  testing_util::CaptureStderr err;
  for (const auto& host : bad) {
    auto s = Service(host);
    auto result = s.Call(At("GET", "/open/v1/x"), nullptr);
    ASSERT_FALSE(result) << host;
    EXPECT_TRUE(result.body.empty()) << host;
    EXPECT_EQ(result.error().rfind("parse ", 0), 0u) << result.error();
  }
  err.Restore();
  EXPECT_TRUE(api_.Requests().empty());
  EXPECT_EQ(err.Text(), "");
}

TEST_F(RequestTest, ExchangeFailureLogsLineA) {
  testing_util::CaptureStderr err;
  auto s = Service("");
  auto result = s.Call(At("GET", "/open/v1/x"), nullptr);
  err.Restore();
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().empty());
  auto lines = Lines(err.Text());
  ASSERT_EQ(lines.size(), 1u) << err.Text();
  EXPECT_EQ(WithoutTimestamp(lines[0]).rfind("Orvane接口-请求接口失败 url=open/v1/x? error=", 0),
            0u)
      << lines[0];
  EXPECT_TRUE(api_.Requests().empty());
}

TEST_F(RequestTest, PasswordInTheBaseAddressNeverReachesTheLog) {
  api_.Reply("GET", "/open/v1/user_info", Answer(R"({"code":7,"msg":"no"})"));
  const std::string base = api_.BaseUrl();  // "http://127.0.0.1:PORT"
  testing_util::CaptureStderr err;
  auto s = Service("http://user:pa55word@" + base.substr(std::string("http://").size()));
  auto result = s.Call(At("GET", "/open/v1/user_info"), nullptr);
  err.Restore();
  ASSERT_FALSE(result);
  auto lines = Lines(err.Text());
  ASSERT_EQ(lines.size(), 1u) << err.Text();
  EXPECT_EQ(lines[0].find("pa55word"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("url=http://user:xxxxx@127.0.0.1:"), std::string::npos) << lines[0];
}

TEST_F(RequestTest, StatusCodePlaysNoPart) {
  const std::string reply = R"({"code":0,"msg":"","data":{"name":"n"}})";
  api_.Reply("GET", "/open/v1/user_info", Answer(reply, 500));
  auto s = Service();
  auto result = s.Call(At("GET", "/open/v1/user_info", UserInfoReply), nullptr);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.body, reply);
}

// Each failure after the exchange: the reply bytes come back unchanged, and
// exactly one log line tells what happened.
TEST_F(RequestTest, FailuresAfterTheExchangeReturnBytesAndLogOnce) {
  const std::string html = "<html>\n<body>bad gateway</body>\n</html>";
  struct Case {
    const char* name;
    std::string body;
    std::string want_error;  // exact, or prefix when want_prefix
    bool want_prefix;
    std::string want_line;  // after the timestamp, with {url} standing for the address
  };
  const Case cases[] = {
      {"html page", html, "parse error at line 1, column 1: syntax error", true,
       R"(Orvane接口-解析接口返回失败 error="parse error at line 1, column 1: syntax error)"},
      {"envelope, NUL, another envelope", std::string("{\"code\":0}\0{\"code\":500}", 23),
       "parse error at line 1, column 11: syntax error while parsing value - invalid literal",
       false,
       R"(Orvane接口-解析接口返回失败 error="parse error at line 1, column 11: syntax error while )"
       R"(parsing value - invalid literal" response="{\"code\":0}\x00{\"code\":500}")"},
      {"failure code", R"({"code":40003,"msg":"参数错误 id"})", "参数错误 id", false,
       R"(Orvane接口-接口返回错误 url={url} error="参数错误 id" )"
       R"(response="{\"code\":40003,\"msg\":\"参数错误 id\"}")"},
      {"failure code without msg", R"({"code":1})", "", false,
       R"(Orvane接口-接口返回错误 url={url} error="" response="{\"code\":1}")"},
      {"data does not fit", R"({"code":0,"data":{"custom_person_nums":"3"}})",
       "cannot read string into field GetUserInfoData.custom_person_nums of type integer", false,
       R"(Orvane接口-解析接口返回失败 url={url} error="cannot read string into field )"
       R"(GetUserInfoData.custom_person_nums of type integer" )"
       R"(response="{\"code\":0,\"data\":{\"custom_person_nums\":\"3\"}}")"},
  };
  for (const auto& c : cases) {
    api_.Reply("GET", "/open/v1/user_info", Answer(c.body));
    testing_util::CaptureStderr err;
    auto s = Service();
    auto result = s.Call(At("GET", "/open/v1/user_info", UserInfoReply), nullptr);
    err.Restore();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.body, c.body) << c.name;
    if (c.want_prefix) {
      EXPECT_EQ(result.error().rfind(c.want_error, 0), 0u) << c.name << ": " << result.error();
    } else {
      EXPECT_EQ(result.error(), c.want_error) << c.name;
    }
    auto lines = Lines(err.Text());
    ASSERT_EQ(lines.size(), 1u) << c.name << ": " << err.Text();
    std::string want = std::regex_replace(c.want_line, std::regex(R"(\{url\})"),
                                          api_.BaseUrl() + "/open/v1/user_info?");
    std::string line = WithoutTimestamp(lines[0]);
    if (c.want_prefix) {
      EXPECT_EQ(line.rfind(want, 0), 0u) << c.name << ": " << line;
      EXPECT_NE(line.find(R"(response="<html>\n<body>bad gateway</body>\n</html>")"),
                std::string::npos)
          << line;
      EXPECT_EQ(line.find("url="), std::string::npos) << "line B carries no url: " << line;
    } else {
      EXPECT_EQ(line, want) << c.name;
    }
  }
}

// The token endpoint's reply is the token itself: no log line may carry it.
TEST_F(RequestTest, TokenEndpointFailuresLeaveTheResponseOutOfTheLog) {
  const std::string path(service::endpoints::kAccessToken.path);
  const std::string bodies[] = {
      R"(<p>secret-token-1</p>)",
      R"({"code":5,"msg":"refused","data":{"access_token":"secret-token-2"}})",
      R"({"code":0,"data":{"access_token":["secret-token-3"]}})",
      // Unreadable replies whose reader error would quote the text around the fault.
      R"({"code":0,"data":{"access_token":"secret-token-4)",
      "{\"code\":0,\"data\":{\"access_token\":\"secret-token-5\t\"}}",
  };
  for (const auto& body : bodies) {
    api_.Reply("POST", path, Answer(body));
    testing_util::CaptureStderr err;
    auto s = Service();
    Json params = {{"app_id", "id"}, {"secret_key", "the-app-secret"}};
    auto result = s.Call(service::endpoints::kAccessToken, service::Params(params));
    err.Restore();
    ASSERT_FALSE(result) << body;
    EXPECT_EQ(result.body, body);
    auto lines = Lines(err.Text());
    ASSERT_EQ(lines.size(), 1u) << err.Text();
    EXPECT_EQ(lines[0].find("response="), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("secret-token"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("the-app-secret"), std::string::npos) << lines[0];
    EXPECT_EQ(result.error().find("secret-token"), std::string::npos) << result.error();
  }
}

// The client a tool builds from the settings sends the call's token and
// nothing of the client's arguments to an endpoint that takes none.
TEST_F(RequestTest, ClientBuiltFromTheSettingsSendsTheCallsToken) {
  api_.Reply("GET", "/open/v1/user_info", Answer(R"({"code":0})"));
  auto s = service::ClientFor(config::Settings{}, api_.BaseUrl());
  s.http.timeout.value = std::chrono::seconds(5);
  const Json arguments = {{"page", 2.0}};
  ASSERT_TRUE(s.Call(service::endpoints::kUserInfo, service::Params(arguments), "tok-1"));
  auto got = api_.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].target, "/open/v1/user_info?");
  EXPECT_EQ(got[0].Header("access_token"), "tok-1");
}

}  // namespace
