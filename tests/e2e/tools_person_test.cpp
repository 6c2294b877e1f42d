/*
 * Tests the tools that list, create, fetch and delete persons, by the same two tables as the other
 * tool suites. The endpoint's method decides what is compared: the query string for a GET, the
 * body for a POST. Arguments are expected to pass without defaults or checks on allowed values,
 * whereas the types in reply data are enforced before the client gets the reply.
 */
#include <string>
#include <vector>

#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {
namespace {

const Endpoint kListCommon{"list_common_dp", "GET", "/open/v1/list_common_dp"};
const Endpoint kCreate{"create_customised_person", "POST", "/open/v1/create_customised_person"};
const Endpoint kDelete{"delete_customised_person", "POST", "/open/v1/delete_customised_person"};
const Endpoint kGet{"customised_person", "GET", "/open/v1/customised_person"};
// A listing that is nevertheless a POST, so its paging arguments are checked in the body and not
// in the query.
const Endpoint kListCustomised{"list_customised_person", "POST", "/open/v1/list_customised_person"};

using PersonToolsTest = ToolsE2ETest;

// Absent arguments differ by method: the GET tool sends an empty query, but list_customised_person
// posts the JSON text null, which is distinct from the {} sent for an empty object.
TEST_F(PersonToolsTest, ArgumentsTravelUnchangedInQueryOrBody) {
  const std::vector<SentCase> cases = {
      {kListCommon, std::nullopt, ""},
      {kListCommon, R"({"page":2,"size":5})", "page=2&size=5"},
      {kGet, R"({"id":"p-1"})", "id=p-1"},
      // "train_type" outside its allowed values and without its default: sent as given.
      {kCreate, R"({"name":"n","material_video":"https://x/v.mp4","train_type":"voice"})",
       R"({"material_video":"https://x/v.mp4","name":"n","train_type":"voice"})"},
      {kCreate, R"({"name":"n"})", R"({"name":"n"})"},
      {kDelete, R"({"id":"p-1","why":"test"})", R"({"id":"p-1","why":"test"})"},
      // No declared parameters, yet the arguments are the body.
      {kListCustomised, "{}", "{}"},
      {kListCustomised, std::nullopt, "null"},
      {kListCustomised, R"({"page":3})", R"({"page":3})"},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

// Create and delete take a string or null as data, so an object or array is refused. In the
// records, width must be an integer: 1080 fits, 1080.5 does not. The lists tolerate null elements
// and unknown members such as "mood".
TEST_F(PersonToolsTest, ReplyDataMustFitTheRecord) {
  const std::vector<FitCase> cases = {
      {kCreate, R"("p-1")", true},
      {kCreate, R"({"id":"p-1"})", false},
      {kCreate, "true", false},
      {kDelete, "null", true},
      {kDelete, R"(["p-1"])", false},
      {kGet, R"({"id":"p","width":1080,"height":1920,"is_open":1,"create_time":1700000000})", true},
      {kGet, R"({"width":null})", true},
      {kGet, R"({"width":1080.5})", false},
      {kGet, R"({"pic_url":5})", false},
      {kListCommon,
       R"({"list":[{"id":"d","figures":[{"pic_path":"p","width":720,"new_member":1}],)"
       R"("audio_man_id":"a","mood":"calm"}],"page_info":{"page":1}})",
       true},
      {kListCommon, R"({"list":[{"figures":{"pic_path":"p"}}]})", false},
      {kListCommon, R"({"list":[{"figures":[{"height":"1920"}]}]})", false},
      {kListCustomised, R"({"list":[null,{"id":"p","progress":50}],"page_info":{"total_page":1}})",
       true},
      {kListCustomised, R"({"list":[{"progress":0.5}]})", false},
  };
  for (const FitCase& c : cases) ExpectFit(c);
  // Without "data" every one of them succeeds.
  for (const Endpoint& e : {kListCommon, kCreate, kDelete, kGet, kListCustomised}) {
    // Here the data member is left out of the reply, unlike the earlier delete case, where it is
    // present and null.
    ExpectFit({e, std::nullopt, true});
  }
}

}  // namespace
}  // namespace e2e
