/*
 * Checks the voice tools in both directions: how call arguments become a query or body, and which
 * reply data fits the record of each endpoint. Two tests run tables of rows through the fixture's
 * checks; the last makes a single call by hand, because it looks at the request and the answer
 * together when the API refuses.
 */
#include <string>
#include <vector>

#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {
namespace {

// Members are tool name, HTTP method and path; the refusal test passes them separately to the
// fixture.
const Endpoint kListCommon{"list_common_audio", "GET", "/open/v1/list_common_audio"};
const Endpoint kCreate{"create_customised_audio", "POST", "/open/v1/create_customised_audio"};
const Endpoint kDelete{"delete_customised_audio", "POST", "/open/v1/delete_customised_audio"};
const Endpoint kGet{"get_customised_audio", "GET", "/open/v1/customised_audio"};
const Endpoint kListCustomised{"list_customised_audio", "POST", "/open/v1/list_customised_audio"};

using VoiceToolsTest = ToolsE2ETest;

// Query keys come out sorted, so size then page becomes "page=2&size=20", and reserved bytes are
// percent-encoded: the space, slash and ampersand of "v 1/&" become %20, %2F and %26. Absent
// arguments give an empty query on a GET but the JSON text null as a POST body. Unknown keys are
// passed on.
TEST_F(VoiceToolsTest, ArgumentsTravelUnchangedInQueryOrBody) {
  const std::vector<SentCase> cases = {
      // Defaults of the schema are never filled in.
      {kListCommon, std::nullopt, ""},
      {kListCommon, "{}", ""},
      {kListCommon, R"({"size":20,"page":2})", "page=2&size=20"},
      {kGet, R"({"id":"v 1/&"})", "id=v%201%2F%26"},
      {kCreate, R"({"name":"我的声音","url":"https://x/a.wav","unknown":true})",
       R"({"name":"我的声音","unknown":true,"url":"https://x/a.wav"})"},
      {kDelete, R"({"id":"v1"})", R"({"id":"v1"})"},
      // "size" is not this tool's page-size name, and still goes as sent.
      {kListCustomised, R"({"size":5})", R"({"size":5})"},
      {kListCustomised, std::nullopt, "null"},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

// Whole-number fields refuse fractions, as grade 1.5 and progress 99.9 show, while pitch takes
// 0.5. A null list, page_info or list entry fits, but an object in place of the list does not.
TEST_F(VoiceToolsTest, ReplyDataMustFitTheRecord) {
  const std::vector<FitCase> cases = {
      // Text-or-null data of create and delete.
      {kCreate, R"("v-1")", true},
      {kCreate, "null", true},
      {kCreate, std::nullopt, true},
      {kCreate, R"({"id":"v-1"})", false},
      {kDelete, R"("deleted")", true},
      {kDelete, "null", true},
      {kDelete, R"({"ok":true})", false},
      {kDelete, "[]", false},
      {kDelete, "1", false},
      {kListCommon,
       R"({"list":[{"id":"a","grade":1,"speed":1,"pitch":0.5,"audition":"u"},null],)"
       R"("page_info":{"page":1,"size":10,"total_count":2,"total_page":1}})",
       true},
      {kListCommon, R"({"list":[]})", true},
      {kListCommon, R"({"list":[{"grade":1.5}]})", false},
      {kListCommon, R"({"list":{"id":"a"}})", false},
      {kListCommon, R"({"page_info":{"total_count":"2"}})", false},
      {kGet, R"({"id":"v","progress":100,"status":2,"err_msg":"bad audio"})", true},
      {kGet, R"({"progress":99.9})", false},
      {kListCustomised, R"({"list":[{"id":"v","status":1}]})", true},
      {kListCustomised, R"({"list":null,"page_info":null})", true},
      {kListCustomised, R"({"list":[{"status":"1"}]})", false},
  };
  for (const FitCase& c : cases) ExpectFit(c);
}

TEST_F(VoiceToolsTest, RefusalOfAnIncompleteCallAnswersExactlyTheMessage) {
  // The missing required "url" is not caught here; the open API decides.
  const Exchange exchange = CallWithReply(kCreate.tool, R"({"name":"n"})", kCreate.method,
                                          kCreate.path, R"({"code":1001,"msg":"url 不能为空"})");
  // Stops the test if no request went out, because the next line dereferences it.
  ASSERT_TRUE(exchange.request);
  EXPECT_EQ(exchange.request->body, R"({"name":"n"})");
  EXPECT_TRUE(exchange.answer.is_error);
  // Exact equality: the answer is the API's msg alone, without the code 1001 or any prefix.
  EXPECT_EQ(exchange.answer.text, "url 不能为空");
}

}  // namespace
}  // namespace e2e
