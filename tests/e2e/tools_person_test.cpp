/*
 * Checks the five person tools from both ends: the text a call puts in the query or body, and the
 * reply data it accepts. Rows are independent of each other and name their own endpoint, so
 * GET-style and body-style tools share one table. Arguments are passed on without validation,
 * whereas the reply's types are checked down into nested lists.
 */
#include <string>
#include <vector>

#include "e2e/tool_endpoints.hpp"
#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {
namespace {

TEST_F(PersonToolsTest, ArgumentsTravelUnchangedInQueryOrBody) {
  // Absent arguments differ by tool: kListCommonPersons gets an empty query, while
  // kListCustomisedPersons gets the body null. An explicit {} stays {} in a body, so the two must
  // not be merged.
  const std::vector<SentCase> cases = {
      {kListCommonPersons, std::nullopt, ""},
      {kListCommonPersons, R"({"page":2,"size":5})", "page=2&size=5"},
      {kGetPerson, R"({"id":"p-1"})", "id=p-1"},
      // "train_type" outside its allowed values and without its default: sent as given.
      {kCreatePerson, R"({"name":"n","material_video":"https://x/v.mp4","train_type":"voice"})",
       R"({"material_video":"https://x/v.mp4","name":"n","train_type":"voice"})"},
      {kCreatePerson, R"({"name":"n"})", R"({"name":"n"})"},
      {kDeletePerson, R"({"id":"p-1","why":"test"})", R"({"id":"p-1","why":"test"})"},
      // No declared parameters, yet the arguments are the body.
      {kListCustomisedPersons, "{}", "{}"},
      {kListCustomisedPersons, std::nullopt, "null"},
      {kListCustomisedPersons, R"({"page":3})", R"({"page":3})"},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

TEST_F(PersonToolsTest, ReplyDataMustFitTheRecord) {
  // A mismatch at any depth shown here refuses the reply: a text height inside figures fails just
  // as a fractional width at the top does. A null entry in a list is accepted.
  const std::vector<FitCase> cases = {
      {kCreatePerson, R"("p-1")", true},
      {kCreatePerson, R"({"id":"p-1"})", false},
      {kCreatePerson, "true", false},
      {kDeletePerson, "null", true},
      {kDeletePerson, R"(["p-1"])", false},
      {kGetPerson, R"({"id":"p","width":1080,"height":1920,"is_open":1,"create_time":1700000000})",
       true},
      {kGetPerson, R"({"width":null})", true},
      {kGetPerson, R"({"width":1080.5})", false},
      {kGetPerson, R"({"pic_url":5})", false},
      {kListCommonPersons,
       R"({"list":[{"id":"d","figures":[{"pic_path":"p","width":720,"new_member":1}],)"
       R"("audio_man_id":"a","mood":"calm"}],"page_info":{"page":1}})",
       true},
      {kListCommonPersons, R"({"list":[{"figures":{"pic_path":"p"}}]})", false},
      {kListCommonPersons, R"({"list":[{"figures":[{"height":"1920"}]}]})", false},
      {kListCustomisedPersons,
       R"({"list":[null,{"id":"p","progress":50}],"page_info":{"total_page":1}})", true},
      {kListCustomisedPersons, R"({"list":[{"progress":0.5}]})", false},
  };
  for (const FitCase& c : cases) ExpectFit(c);
  // Without "data" every one of them succeeds.
  for (const Endpoint& e :
       {kListCommonPersons, kCreatePerson, kDeletePerson, kGetPerson, kListCustomisedPersons}) {
    ExpectFit({e, std::nullopt, true});
  }
}

}  // namespace
}  // namespace e2e
