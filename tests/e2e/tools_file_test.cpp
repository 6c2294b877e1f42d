/*
 * Drives three file tools through two kinds of table. One pairs call arguments with the exact
 * query or body expected; the other pairs reply data with whether it is accepted. Fixture helpers
 * take one row at a time, so a new case is one more row.
 */
#include <string>
#include <vector>

#include "e2e/tool_endpoints.hpp"
#include "e2e/tools_e2e_fixture.hpp"

namespace e2e {
namespace {

TEST_F(FileToolsTest, ArgumentsTravelUnchangedInQueryOrBody) {
  // Expected texts hold keys in alphabetical order, whatever order the arguments had: service then
  // name goes out as name, then service. In a query a space becomes %20, not a plus sign.
  const std::vector<SentCase> cases = {
      {kUploadUrl, R"({"service":"customised_person","name":"素材 1.mp4"})",
       "name=%E7%B4%A0%E6%9D%90%201.mp4&service=customised_person"},
      // Outside the advertised enum: only the open API may refuse it.
      {kUploadUrl, R"({"service":"video","name":"a.mp4"})", "name=a.mp4&service=video"},
      {kFileList, R"({"service":"customised_person"})", R"({"service":"customised_person"})"},
      {kFileList, R"({"service":"customised_person","order":"create_time_asc","page":2})",
       R"({"order":"create_time_asc","page":2,"service":"customised_person"})"},
      {kDeleteFile, R"({"id":"f-1"})", R"({"id":"f-1"})"},
  };
  for (const SentCase& c : cases) ExpectSentUnchanged(c);
}

TEST_F(FileToolsTest, ReplyDataMustFitTheRecord) {
  // Null fits a whole-number field such as bytes; 1.5 does not.
  const std::vector<FitCase> cases = {
      {kUploadUrl,
       R"({"sign_url":"https://oss/x?sig=1","full_path":"a/b","key":"k","mime_type":"video/mp4",)"
       R"("file_id":"f"})",
       true},
      {kUploadUrl, R"({"sign_url":["https://oss/x"]})", false},
      {kFileList, R"({"list":[{"id":"f","bytes":1024,"create_time":1700000000}],"page_info":null})",
       true},
      {kFileList, R"({"list":[{"bytes":null}]})", true},
      {kFileList, R"({"list":[{"bytes":1.5}]})", false},
      {kFileList, R"({"list":[{"create_time":"2024-01-01"}]})", false},
      {kFileList, R"({"list":{}})", false},
      {kDeleteFile, R"("ok")", true},
      {kDeleteFile, "true", false},
      {kDeleteFile, R"({"id":"f"})", false},
  };
  for (const FitCase& c : cases) ExpectFit(c);
  // A reply with no data at all is accepted too.
  for (const Endpoint& e : {kUploadUrl, kFileList, kDeleteFile}) {
    ExpectFit({e, std::nullopt, true});
  }
}

}  // namespace
}  // namespace e2e
