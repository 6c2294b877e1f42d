/*
 * Covers the voice tools in three steps: what a call sends, which reply data is accepted, and what
 * the caller sees when the open API refuses. The first two are tables run row by row through the
 * fixture's helpers. The last makes a single exchange by hand, because it needs both the captured
 * request and the final answer.
 */
#include <string>
#include <vector>

#include "e2e/tool_endpoints.hpp"
#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {
namespace {

TEST_F(VoiceToolsTest, ArgumentsTravelUnchangedInQueryOrBody) {
  // For a query, absent arguments and {} both give an empty string; for a body, absent arguments
  // give null. Reserved characters in a value are escaped, so "v 1/&" becomes v%201%2F%26 and its
  // ampersand cannot start a second parameter.
  const std::vector<SentCase> cases = {
      // Defaults of the schema are never filled in.
      {kListCommonVoices, std::nullopt, ""},
      {kListCommonVoices, "{}", ""},
      {kListCommonVoices, R"({"size":20,"page":2})", "page=2&size=20"},
      {kGetVoice, R"({"id":"v 1/&"})", "id=v%201%2F%26"},
      {kCreateVoice, R"({"name":"我的声音","url":"https://x/a.wav","unknown":true})",
       R"({"name":"我的声音","unknown":true,"url":"https://x/a.wav"})"},
      {kDeleteVoice, R"({"id":"v1"})", R"({"id":"v1"})"},
      // "size" is not this tool's page-size name, and still goes as sent.
      {kListCustomisedVoices, R"({"size":5})", R"({"size":5})"},
      {kListCustomisedVoices, std::nullopt, "null"},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

TEST_F(VoiceToolsTest, ReplyDataMustFitTheRecord) {
  // Number fields differ in strictness: pitch takes 0.5, but grade refuses 1.5 and progress
  // refuses 99.9. Both list and page_info may be null.
  const std::vector<FitCase> cases = {
      // Text-or-null data of create and delete.
      {kCreateVoice, R"("v-1")", true},
      {kCreateVoice, "null", true},
      {kCreateVoice, std::nullopt, true},
      {kCreateVoice, R"({"id":"v-1"})", false},
      {kDeleteVoice, R"("deleted")", true},
      {kDeleteVoice, "null", true},
      {kDeleteVoice, R"({"ok":true})", false},
      {kDeleteVoice, "[]", false},
      {kDeleteVoice, "1", false},
      {kListCommonVoices,
       R"({"list":[{"id":"a","grade":1,"speed":1,"pitch":0.5,"audition":"u"},null],)"
       R"("page_info":{"page":1,"size":10,"total_count":2,"total_page":1}})",
       true},
      {kListCommonVoices, R"({"list":[]})", true},
      {kListCommonVoices, R"({"list":[{"grade":1.5}]})", false},
      {kListCommonVoices, R"({"list":{"id":"a"}})", false},
      {kListCommonVoices, R"({"page_info":{"total_count":"2"}})", false},
      {kGetVoice, R"({"id":"v","progress":100,"status":2,"err_msg":"bad audio"})", true},
      {kGetVoice, R"({"progress":99.9})", false},
      {kListCustomisedVoices, R"({"list":[{"id":"v","status":1}]})", true},
      {kListCustomisedVoices, R"({"list":null,"page_info":null})", true},
      {kListCustomisedVoices, R"({"list":[{"status":"1"}]})", false},
  };
  for (const FitCase& c : cases) ExpectFit(c);
}

TEST_F(VoiceToolsTest, RefusalOfAnIncompleteCallAnswersExactlyTheMessage) {
  // The missing required "url" is not caught here; the open API decides.
  const Exchange exchange =
      CallWithReply(kCreateVoice.tool, R"({"name":"n"})", kCreateVoice.method, kCreateVoice.path,
                    R"({"code":1001,"msg":"url 不能为空"})");
  // Stops the test when no request was captured, since the next line dereferences it.
  ASSERT_TRUE(exchange.request);
  EXPECT_EQ(exchange.request->body, R"({"name":"n"})");
  EXPECT_TRUE(exchange.answer.is_error);
  // Compared for equality, so a prefix or the code 1001 added to the message would fail.
  EXPECT_EQ(exchange.answer.text, "url 不能为空");
}

}  // namespace
}  // namespace e2e
