/*
 * Checks how the HTTP client follows redirects, using two local fake servers as two different
 * origins. A test scripts replies on them, makes a call through the client, then compares the
 * reply or error with the requests the servers recorded. What must not happen, such as a token or
 * body reaching the second origin, shows in those records rather than in the reply.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/http/redirect.hpp"
#include "common/http/request.hpp"
#include "common/http_test_calls.hpp"
#include "support/fake_open_api.hpp"

namespace {

using namespace httptest;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so scripts and recorded requests do not carry
// over between tests. Within a test they do, which is why the loops clear the records themselves.
class HttpRedirectTest : public ::testing::Test {
 protected:
  FakeOpenApi home_;
  FakeOpenApi other_;
};

// After 301, 302 and 303 a POST goes on as a GET that has lost its body and content type; 307 and
// 308 repeat method, body and content type unchanged.
TEST_F(HttpRedirectTest, MethodAndBodyFollowTheStatus) {
  struct Case {
    int status;
    std::string method, body, content_type;
  } cases[] = {
      {301, "GET", "", ""},
      {302, "GET", "", ""},
      {303, "GET", "", ""},
      {307, "POST", R"({"a":1})", "application/json"},
      {308, "POST", R"({"a":1})", "application/json"},
  };
  // Both methods are answered at the target, so a wrong choice of method shows in the recorded
  // request and not as a missing page.
  home_.Reply("GET", "/end", Reply(200, "done"));
  home_.Reply("POST", "/end", Reply(200, "done"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    home_.ClearRequests();
    home_.Reply("POST", "/start", RedirectTo("/end", c.status));
    base::Received response = Call(home_.BaseUrl() + "/start", "POST", R"({"a":1})",
                                   {{"content-type", "application/json"}});
    EXPECT_EQ(ErrorOf(response), "");
    EXPECT_EQ(response.body, "done");
    std::vector<RecordedRequest> ends = home_.RequestsTo("/end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].method, c.method);
    EXPECT_EQ(ends[0].body, c.body);
    EXPECT_EQ(ends[0].Header("Content-Type"), c.content_type);
  }
}

// The token, authorization and cookie headers are dropped on a hop to the other origin, while an
// ordinary header such as x-trace goes along.
TEST_F(HttpRedirectTest, TokenStaysWithTheOriginalOrigin) {
  home_.Reply("GET", "/same", RedirectTo("end?x=1"));  // relative to /same
  home_.Reply("GET", "/away", RedirectTo(other_.BaseUrl() + "/end"));
  // The detour leaves home and comes back: home /detour, other /back, home /end.
  home_.Reply("GET", "/detour", RedirectTo(other_.BaseUrl() + "/back"));
  other_.Reply("GET", "/back", RedirectTo(home_.BaseUrl() + "/end"));
  home_.Reply("GET", "/end", Reply(200, "home"));
  other_.Reply("GET", "/end", Reply(200, "other"));
  const HeaderMap headers = {
      {"access_token", "tok"}, {"authorization", "Bearer b"}, {"cookie", "c=1"}, {"x-trace", "7"}};

  struct Case {
    const char* start;
    std::string body;
    bool token_at_other;
    bool token_at_home_end;
  } cases[] = {
      {"/same", "home", false, true},
      {"/away", "other", false, false},
      {"/detour", "home", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    home_.ClearRequests();
    other_.ClearRequests();
    base::Received response = Call(home_.BaseUrl() + c.start, "GET", "", headers);
    EXPECT_EQ(ErrorOf(response), "");
    EXPECT_EQ(response.body, c.body);
    for (const RecordedRequest& request : other_.Requests()) {
      EXPECT_FALSE(request.HasHeader("Access_token")) << request.path;
      EXPECT_FALSE(request.HasHeader("Authorization")) << request.path;
      EXPECT_FALSE(request.HasHeader("Cookie")) << request.path;
      EXPECT_EQ(request.Header("X-Trace"), "7") << request.path;
      EXPECT_EQ(request.Header("User-Agent"), "mcp") << request.path;
    }
    // This covers the last hop of the detour too: the token left out at the other origin must be
    // sent again once the chain is back home.
    for (const RecordedRequest& request : home_.Requests()) {
      EXPECT_EQ(request.Header("Access_token"), "tok") << request.target;
    }
  }
  // Each round clears the records, so this sees the detour alone: one arrival at /end, without the
  // query that the /same case adds.
  ASSERT_EQ(home_.RequestsTo("/end").size(), 1u);
  EXPECT_EQ(home_.RequestsTo("/end")[0].target, "/end");
}

// 307 and 308 would repeat the body, here holding a key, at the other origin. The call must fail
// before that hop, with an error that does not quote the body.
TEST_F(HttpRedirectTest, BodyNeverFollowsToAnotherOrigin) {
  other_.Reply("POST", "/end", Reply(200, "other"));
  other_.Reply("GET", "/end", Reply(200, "other"));
  for (int status : {307, 308}) {
    SCOPED_TRACE(status);
    home_.Reply("POST", "/token", RedirectTo(other_.BaseUrl() + "/end", status));
    base::Received response = Call(home_.BaseUrl() + "/token", "POST", R"({"secret_key":"s3cr3t"})",
                                   {{"content-type", "application/json"}});
    EXPECT_NE(ErrorOf(response).find("another origin"), std::string::npos) << ErrorOf(response);
    EXPECT_EQ(ErrorOf(response).find("s3cr3t"), std::string::npos);
    EXPECT_TRUE(other_.Requests().empty());
  }
  // A redirect that drops the body anyway may still leave.
  home_.Reply("POST", "/token", RedirectTo(other_.BaseUrl() + "/end", 303));
  base::Received response = Call(home_.BaseUrl() + "/token", "POST", R"({"secret_key":"s3cr3t"})");
  EXPECT_EQ(ErrorOf(response), "");
  EXPECT_EQ(response.body, "other");
  ASSERT_EQ(other_.Requests().size(), 1u);
  // The 303 turned the POST into a GET, so the key stayed behind.
  EXPECT_EQ(other_.Requests()[0].body, "");
}

// /r0 to /r10 each redirect to the next number and /r11 answers. Starting at /r1 takes ten
// redirects and arrives; starting at /r0 takes eleven and fails with an empty body.
TEST_F(HttpRedirectTest, AtMostTenRedirects) {
  for (int i = 0; i <= 10; ++i) {
    home_.Reply("GET", "/r" + std::to_string(i), RedirectTo("/r" + std::to_string(i + 1)));
  }
  home_.Reply("GET", "/r11", Reply(200, "arrived"));

  base::Received ten = Call(home_.BaseUrl() + "/r1");
  EXPECT_EQ(ErrorOf(ten), "");
  EXPECT_EQ(ten.body, "arrived");

  common::http::Response eleven = Call(home_.BaseUrl() + "/r0");
  EXPECT_EQ(eleven.kind, Error::kRedirect);
  EXPECT_EQ(eleven.body, "");
  EXPECT_NE(ErrorOf(eleven).find("redirects"), std::string::npos) << ErrorOf(eleven);
}

// Each hop takes 700 ms, within the limit of 1 s, but the two together need 1400 ms. A limit that
// started afresh at each hop would let this call succeed.
TEST_F(HttpRedirectTest, TimeLimitCoversAllHopsTogether) {
  FakeReply slow_redirect = RedirectTo("/slow-end");
  slow_redirect.delay = 700ms;
  FakeReply slow_end = Reply(200, "late");
  slow_end.delay = 700ms;
  home_.Reply("GET", "/slow-start", slow_redirect);
  home_.Reply("GET", "/slow-end", slow_end);
  Options options;
  options.timeout.value = 1s;

  base::Received response = Call(home_.BaseUrl() + "/slow-start", "GET", "", {}, options);
  EXPECT_EQ(response.body, "");
  EXPECT_NE(ErrorOf(response).find("Timeout"), std::string::npos) << ErrorOf(response);
}

// The target uses the port of a server that is really listening, and the error must name the
// refused scheme.
TEST_F(HttpRedirectTest, OnlyHttpAndHttpsAreFollowed) {
  home_.Reply("GET", "/ftp", RedirectTo("ftp://127.0.0.1:" + std::to_string(other_.Port()) + "/"));
  base::Received response = Call(home_.BaseUrl() + "/ftp");
  EXPECT_EQ(response.body, "");
  EXPECT_NE(ErrorOf(response).find("\"ftp\""), std::string::npos) << ErrorOf(response);
  EXPECT_TRUE(other_.Requests().empty());
}

TEST(IsAbsoluteHttpAddress, NeedsTheSchemeItsSlashesAndMore) {
  for (const char* address : {"http://h", "HTTPS://api.example/x", "https://u:p@h:1"}) {
    EXPECT_TRUE(common::http::IsAbsoluteHttpAddress(address)) << address;
  }
  for (const char* address :
       {"", "https://", "https:/h", "http:h", "ftp://h", "api.example", "//h", "httpx://h"}) {
    EXPECT_FALSE(common::http::IsAbsoluteHttpAddress(address)) << address;
  }
}

}  // namespace
