// The four wait tools against jobs of the fake open API whose state advances
// on a clock: how each ends (finished, failed, timed out, cancelled, stopped),
// its pace, its progress notifications, and that the server keeps answering
// meanwhile.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/process_fixture.hpp"
#include "e2e/tools_e2e_fixture.hpp"
#include "support/fake_jobs.hpp"
#include "support/portable.hpp"
#include "support/temp_dir.hpp"

namespace e2e {
namespace {

// Under wine SIGINT reaches the console control handler; SIGTERM ends the
// process without any handler.
int StopSignal() {
  return testsupport::UnderWine() ? SIGINT : SIGTERM;
}

using nlohmann::json;
using std::chrono::milliseconds;
using testsupport::FakeJobs;
using Clock = std::chrono::steady_clock;

// One family as the tests drive it.
struct Family {
  std::string wait_tool;
  // The argument that carries the job id: "task_id" for audio tasks, "id" for the other three.
  std::string id_param;
  std::string running;   // "data" of a job still running, at 40 % where it tells
  std::string finished;  // "data" of a finished job
  std::string failed;    // "data" of a failed job; "" when the family cannot tell
  // Expected at the very end of the sentence that reports the failure, so it has to match the text
  // inside `failed` exactly.
  std::string error;     // the error text in `failed`
};

// The order matters: the pace test takes the video family with back() and the end-of-input test
// takes the person family with index 2. A new family put last or in between would change what
// those tests run.
const std::vector<Family>& Families() {
  static const std::vector<Family> families = {
      {"wait_for_audio_task", "task_id", R"({"id":"J","status":1,"full":null,"errMsg":""})",
       R"({"id":"J","status":2,"full":{"url":"https://cdn/a.wav","duration":3}})",
       R"({"id":"J","status":3,"errMsg":"","errReason":"文本过长"})", "文本过长"},
      {"wait_for_customised_audio", "id", R"({"id":"J","progress":40,"err_msg":""})",
       R"({"id":"J","progress":100,"status":2})",
       R"({"id":"J","progress":10,"err_msg":"音频太短"})", "音频太短"},
      {"wait_for_customised_person", "id", R"({"id":"J","progress":40,"err_reason":""})",
       R"({"id":"J","progress":100,"pic_url":"https://cdn/p.png"})",
       R"({"id":"J","progress":60,"err_reason":"没有检测到人脸"})", "没有检测到人脸"},
      // A video's reply holds no error text: it cannot be told failed.
      {"wait_for_video", "id", R"({"id":"J","progress":40,"video_url":""})",
       R"({"id":"J","progress":99,"video_url":"https://cdn/v.mp4"})", "", ""},
  };
  return families;
}

// Joined as text and not dumped from a json object, which would sort the keys. The tests compare
// the tool's first text with this string byte for byte, to show that the reply is passed on
// unchanged.
std::string Reply(const std::string& data) {
  return R"({"code":0,"msg":"ok","data":)" + data + "}";
}

class WaitTools : public ToolsE2ETest {
 protected:
  std::map<std::string, std::string> ExtraEnv() const override { return {{"TOOLS_EXTRAS", "on"}}; }

  // The request line of a wait for job `id`.
  std::string WaitRequest(int id, const Family& family, const std::string& job,
                          const std::string& extra = "", const std::string& meta = "") {
    // `extra` is pasted right behind the id argument and so must begin with a comma; `meta` is a
    // whole JSON object. For the video family, job "slow" and the extra ,"timeout_seconds":1 the
    // arguments become {"id":"slow","timeout_seconds":1}.
    std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                       R"(,"method":"tools/call","params":{"name":")" + family.wait_tool +
                       R"(","arguments":{")" + family.id_param + R"(":")" + job + "\"" + extra +
                       "}";
    // The arguments object is already closed here, so _meta lands beside it in params, where the
    // protocol expects the progress token. The two braces added last close params and the request.
    if (!meta.empty()) line += R"(,"_meta":)" + meta;
    return line + "}}";
  }

  // Lines up to and including the answer with `id`; the progress
  // notifications before it go to `notes`.
  std::optional<json> AnswerTo(int id, std::vector<json>* notes = nullptr,
                               milliseconds timeout = milliseconds(15000)) {
    // The deadline is looked at only between lines, and a read may itself take the full timeout.
    // With the default of 15 s the method can therefore last almost 30 s when a notification
    // arrives late.
    const auto give_up = Clock::now() + timeout;
    while (Clock::now() < give_up) {
      const std::optional<std::string> line = server_->ReadLine(timeout);
      if (!line) return std::nullopt;
      json message = json::parse(*line, nullptr, false);
      if (message.value("method", "") == "notifications/progress") {
        // Only the params are kept, so tests read progress, total and message directly from a
        // note.
        if (notes != nullptr) notes->push_back(message["params"]);
        continue;
      }
      if (message.contains("id") && message["id"] == id) return message;
      // A stray line fails the test but does not end the search, so the answer behind it can still
      // be read and checked.
      ADD_FAILURE() << "unexpected line " << *line;
    }
    return std::nullopt;
  }

  // A wait that ended normally has two texts: the state reply first, then the sentence on how it
  // ended. A refused state request has just the error text.
  static std::vector<std::string> Texts(const json& answer) {
    std::vector<std::string> texts;
    for (const json& item : answer["result"]["content"]) texts.push_back(item["text"]);
    return texts;
  }

  // Built on the base class's api_, which is constructed before this member and destroyed after
  // it.
  FakeJobs jobs_{api_};
};

std::vector<std::string> Names(const json& list) {
  std::vector<std::string> names;
  for (const json& tool : list["result"]["tools"]) names.push_back(tool["name"]);
  return names;
}

// Both lists show the 23 as they always did and the waits after them; the
// modern one with titles and the read-only hint.
TEST_F(WaitTools, ListedAfterTheTwentyThreeInBothEras) {
  // In the order in which the lists must show them, since the names are compared as a sequence.
  const std::vector<std::string> waits = {"wait_for_audio_task", "wait_for_customised_audio",
                                          "wait_for_customised_person", "wait_for_video"};
  const json golden =
      json::parse(testsupport::ReadBytes(std::string(ORVANE_TEST_DATA_DIR) + "/tools_list.json"));
  const json legacy = json::parse(
      server_->Call(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})").value_or("null"));
  // The golden file holds only the result object, so it is wrapped to look like a full answer,
  // which is what Names reads.
  std::vector<std::string> expected = Names({{"result", golden}});
  // An assertion that stops the test, because the loops below take 23 as the border between the
  // old tools and the waits.
  ASSERT_EQ(expected.size(), 23u);
  expected.insert(expected.end(), waits.begin(), waits.end());
  EXPECT_EQ(Names(legacy), expected);
  for (size_t i = 0; i < 23; ++i) EXPECT_EQ(legacy["result"]["tools"][i], golden["tools"][i]);

  const json modern =
      json::parse(server_
                      ->Call(R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"_meta":{)"
                             R"("io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
                             R"("io.modelcontextprotocol/clientCapabilities":{}}}})")
                      .value_or("null"));
  EXPECT_EQ(Names(modern), expected);
  // Index 23 is the first wait, so this loop looks only at the tools behind the golden ones.
  for (size_t i = 23; i < expected.size(); ++i) {
    const json& legacy_tool = legacy["result"]["tools"][i];
    const json& tool = modern["result"]["tools"][i];
    SCOPED_TRACE(expected[i]);
    // The two eras disagree on purpose in this test: the legacy entry keeps the destructive hint,
    // while the modern one says read-only. The input schema has to be the same in both.
    EXPECT_EQ(legacy_tool["annotations"],
              json::parse(R"({"destructiveHint":true,"openWorldHint":true})"));
    EXPECT_EQ(tool["annotations"], json::parse(R"({"openWorldHint":true,"readOnlyHint":true})"));
    EXPECT_TRUE(tool["title"].is_string() && !tool["title"].get<std::string>().empty());
    EXPECT_EQ(
        tool["inputSchema"]["properties"]["timeout_seconds"],
        json::parse(
            R"({"default":50,"description":"最长等待秒数，默认50，最多900；超时返回最后的状态",)"
            R"("maximum":900,"minimum":0,"type":"number"})"));
    // Only the job id is required; timeout_seconds may be left out and then counts as its default
    // of 50.
    EXPECT_EQ(tool["inputSchema"]["required"].size(), 1u);
    EXPECT_EQ(tool["inputSchema"], legacy_tool["inputSchema"]);
  }
  // A cursor at the last of the 23 pages on to the waits.
  const json page = json::parse(
      server_
          ->Call(
              R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"cursor":"dmlkZW9fbGlzdA=="}})")
          .value_or("null"));
  EXPECT_EQ(Names(page), waits);
}

TEST_F(WaitTools, DiscoverNamesTheWaits) {
  const json discover = json::parse(
      server_
          ->Call(R"({"jsonrpc":"2.0","id":1,"method":"server/discover","params":{"_meta":{)"
                 R"("io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
                 R"("io.modelcontextprotocol/clientCapabilities":{}}}})")
          .value_or("null"));
  const std::string instructions = discover["result"].value("instructions", "");
  // rfind with position 0 tries only the very start, so a result of 0 means the text begins with
  // these words. The checks of the waits' sentences below use the same form.
  EXPECT_EQ(instructions.rfind("Tools of the Orvane open API", 0), 0u) << "the usual text first";
  for (const char* name : {"wait_for_audio_task", "wait_for_customised_audio",
                           "wait_for_customised_person", "wait_for_video", "progressToken"}) {
    EXPECT_NE(instructions.find(name), std::string::npos) << name;
  }
}

// A plain TEST without the fixture, because the fixture's server has to start and this one must
// refuse to.
TEST(WaitToolsSetting, AnyOtherValueStopsTheStart) {
  TempDir dir;
  auto server =
      e2e::Spawn(ORVANE_MCP_BINARY, dir, {{"SOURCE_DIR", dir.path()}, {"TOOLS_EXTRAS", "yes"}});
  EXPECT_EQ(server->Wait(), 1);
  // Stdout belongs to the protocol, so the complaint may appear on stderr alone.
  EXPECT_EQ(server->RemainingStdout(), "");
  const std::string err = server->Stderr();
  EXPECT_NE(err.find("tools.extras must be \"off\" or \"on\", not \"yes\"\n"), std::string::npos)
      << err;
  // One line feed in all: the message is a single line and nothing else is logged around it.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(WaitTools, EachWaitEndsWithTheLastStateAndASentence) {
  // Counted up before each request, so no two requests in this test share an id and AnswerTo
  // cannot take an earlier answer for a later one. Three families send four requests and video
  // three, which gives the ids 101 to 115.
  int id = 100;
  for (const Family& family : Families()) {
    SCOPED_TRACE(family.wait_tool);
    jobs_.Add("done", {{milliseconds(0), family.finished}});
    server_->WriteLine(WaitRequest(++id, family, "done"));
    std::optional<json> answer = AnswerTo(id);
    ASSERT_TRUE(answer.has_value());
    // The key must be absent, not merely false.
    EXPECT_FALSE(answer->at("result").contains("isError"));
    std::vector<std::string> texts = Texts(*answer);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], Reply(family.finished)) << "the state reply, unchanged";
    EXPECT_EQ(texts[1].rfind("Finished: ", 0), 0u) << texts[1];
    EXPECT_NE(texts[1].find("done"), std::string::npos) << "names the job";

    // Skipped for video, whose reply has no way to tell a failure.
    if (!family.failed.empty()) {
      jobs_.Add("bad", {{milliseconds(0), family.failed}});
      server_->WriteLine(WaitRequest(++id, family, "bad"));
      answer = AnswerTo(id);
      ASSERT_TRUE(answer.has_value());
      EXPECT_FALSE(answer->at("result").contains("isError")) << "a failed job is no failed call";
      texts = Texts(*answer);
      ASSERT_EQ(texts.size(), 2u);
      EXPECT_EQ(texts[0], Reply(family.failed));
      EXPECT_EQ(texts[1].rfind("Failed: ", 0), 0u) << texts[1];
      // The leading blank and the job name are part of the match, so the sentence must name the
      // job just before the error text.
      const std::string said = " bad reports the error: " + family.error;
      EXPECT_TRUE(texts[1].ends_with(said)) << texts[1];
    }

    // The time is up: a final look at the deadline, then the last state.
    jobs_.Add("slow", {{milliseconds(0), family.running}});
    server_->WriteLine(WaitRequest(++id, family, "slow", R"(,"timeout_seconds":1)"));
    answer = AnswerTo(id);
    ASSERT_TRUE(answer.has_value());
    texts = Texts(*answer);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], Reply(family.running));
    EXPECT_NE(texts[1].find("is still running after 1 s"), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find("call " + family.wait_tool + " again"), std::string::npos);
    // The audio task's running reply has a status but no progress, so no percentage can be
    // expected from it. The other three stand at 40.
    if (family.running.find("progress") != std::string::npos) {
      EXPECT_NE(texts[1].find("at 40 %"), std::string::npos) << texts[1];
    }
    // One poll at the start and one at the deadline after 1 s; the regular second poll would be
    // due only after about 2 s. The job name comes back for each family, so the count has to start
    // anew with Add.
    EXPECT_EQ(jobs_.Polls("slow"), 2);

    // A state request the open API refuses ends the wait as the state tool
    // would end, with its error text.
    server_->WriteLine(WaitRequest(++id, family, "missing"));
    answer = AnswerTo(id);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->at("result").value("isError", false), true);
    // The error text stands alone, without a state reply or a closing sentence, unlike the answers
    // above.
    EXPECT_EQ(Texts(*answer), std::vector<std::string>{"任务不存在"});
  }
}

// First poll at once, the next after about 2 s, then backing off; never two
// requests at a time; progress with the token only, growing every time.
TEST_F(WaitTools, PollsAtItsPaceAndReportsProgress) {
  const Family& video = Families().back();
  // The job shows 10 from the start, 40 from 1 s and is finished from 4 s. Polls at about 0, 2 and
  // 5 s therefore see 10, 40 and 100, one new state each, and the third ends the wait.
  jobs_.Add("v1", {{milliseconds(0), R"({"progress":10})"},
                   {milliseconds(1000), R"({"progress":40})"},
                   {milliseconds(4000), R"({"progress":100,"video_url":"https://cdn/v.mp4"})"}});
  server_->WriteLine(WaitRequest(1, video, "v1", "", R"({"progressToken":"w1"})"));
  std::vector<json> notes;
  const std::optional<json> answer = AnswerTo(1, &notes);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(Texts(*answer).at(1), "Finished: the video v1 is done.");
  const std::vector<milliseconds> polls = jobs_.PollTimes("v1");
  ASSERT_EQ(polls.size(), 3u);  // at 0, ~2 s, ~5 s
  // Only an upper bound, as the time includes the request's way through the server. The later
  // polls are measured from one another, so this delay does not count there.
  EXPECT_LT(polls[0], milliseconds(500));
  EXPECT_NEAR(static_cast<double>((polls[1] - polls[0]).count()), 2000, 400);
  EXPECT_NEAR(static_cast<double>((polls[2] - polls[1]).count()), 3000, 400);
  // One notification per poll, the last one included: the finished state is also reported before
  // the answer.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], json::parse(R"({"progressToken":"w1","progress":10,"total":100,)"
                                  R"("message":"rendering 10 %"})"));
  EXPECT_EQ(notes[1]["progress"], 40);
  EXPECT_EQ(notes[2]["progress"], 100);
  EXPECT_EQ(notes[2]["message"], "finished");

  // The same wait without a token says nothing on the way.
  jobs_.Add("v2",
            {{milliseconds(0), R"({"progress":10})"}, {milliseconds(1000), R"({"progress":100})"}});
  notes.clear();
  server_->WriteLine(WaitRequest(2, video, "v2"));
  // AnswerTo gives up long before the default wait of 50 s is over, so an answer here cannot come
  // from the wait running out. This job reaches 100 without a video_url, while the finished video
  // in Families() has the URL at 99.
  ASSERT_TRUE(AnswerTo(2, &notes).has_value());
  EXPECT_TRUE(notes.empty());
}

TEST_F(WaitTools, CancelledWaitIsNeverAnsweredAndPingsAreAnsweredMeanwhile) {
  int id = 10;
  for (const Family& family : Families()) {
    SCOPED_TRACE(family.wait_tool);
    jobs_.Add("long", {{milliseconds(0), family.running}});
    const int wait_id = ++id;
    server_->WriteLine(WaitRequest(wait_id, family, "long", R"(,"timeout_seconds":600)"));
    // Gives the first poll time to go out, so the ping meets a wait that is resting between polls.
    // It stays far below the 2 s after which a second poll would spoil the count checked below.
    std::this_thread::sleep_for(milliseconds(150));
    const auto ping_sent = Clock::now();
    server_->WriteLine(R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
    EXPECT_EQ(server_->ReadLine(), R"({"jsonrpc":"2.0","id":"p","result":{}})");
    const milliseconds bound(testsupport::UnderWine() ? 400 : 100);
    // A server that served the wait in line would leave the ping unanswered for as long as the
    // wait lasts, here up to 600 s.
    EXPECT_LT(Clock::now() - ping_sent, bound);

    // The id goes in as a bare number, as WaitRequest wrote it; in JSON-RPC a quoted "11" would be
    // a different id from 11.
    server_->WriteLine(
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
        std::to_string(wait_id) + "}}");
    const auto next_sent = Clock::now();
    // Serves as a marker: an answer to the cancelled wait could turn up in place of the one for
    // "n", and the id check would catch it.
    server_->WriteLine(R"({"jsonrpc":"2.0","id":"n","method":"tools/list"})");
    const std::optional<std::string> next = server_->ReadLine();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(json::parse(*next)["id"], "n") << "nothing for the cancelled wait";
    EXPECT_LT(Clock::now() - next_sent, bound);
    EXPECT_EQ(jobs_.Polls("long"), 1) << "the poll after 2 s was abandoned";
  }
  // After all families, a further 300 ms of silence, to catch an answer that comes late.
  EXPECT_EQ(server_->ReadLine(milliseconds(300)), std::nullopt);
}

TEST_F(WaitTools, StopSignalEndsAWaitWithItsLastState) {
  for (const Family& family : Families()) {
    SCOPED_TRACE(family.wait_tool);
    jobs_.Add("long", {{milliseconds(0), family.running}});
    // The id 3 can be used again for each family, because each round talks to a new server
    // process.
    server_->WriteLine(WaitRequest(3, family, "long", R"(,"timeout_seconds":600)"));
    // Long enough for the first poll to bring a state the answer can show, and short enough that
    // the sentence still says 0 s.
    std::this_thread::sleep_for(milliseconds(300));
    server_->Signal(StopSignal());
    const std::optional<json> answer = AnswerTo(3);
    ASSERT_TRUE(answer.has_value());
    const std::vector<std::string> texts = Texts(*answer);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], Reply(family.running));
    EXPECT_EQ(texts[1].rfind("Stopped waiting after 0 s because the server was asked to stop", 0),
              0u)
        << texts[1];
    // The wait's answer must come out before this closing line; the process then ends with 0, as a
    // requested stop is no failure.
    EXPECT_EQ(server_->ReadLine(), "Server error: context canceled");
    EXPECT_EQ(server_->Wait(), 0);
    // The signal ended the process, so the next family needs a new one. After the last family this
    // also leaves the fixture with a running server.
    StartServer();
  }
}

// A script pipes one wait and closes its input: the wait answers at once
// with the state it has, then the process ends.
TEST_F(WaitTools, EndOfInputAnswersAtOnce) {
  const Family& person = Families()[2];
  jobs_.Add("p", {{milliseconds(0), person.running}});
  server_->WriteLine(WaitRequest(4, person, "p", R"(,"timeout_seconds":600)"));
  // There is no pause after the request, so the end of input may arrive before the first poll has
  // its reply; the answer must contain a sentence all the same.
  server_->CloseStdin();
  const auto closed = Clock::now();
  const std::optional<json> answer = AnswerTo(4);
  ASSERT_TRUE(answer.has_value());
  // Far below the 600 s asked for, so only the end of input can have ended the wait, and even the
  // 2 s pause before a second poll must not be sat out.
  EXPECT_LT(Clock::now() - closed, milliseconds(2000));
  // at() throws if there is no second text, which fails the test instead of reading past the end.
  EXPECT_NE(Texts(*answer).at(1).find("because the input ended"), std::string::npos);
  EXPECT_EQ(server_->Wait(), 0);
}

}  // namespace
}  // namespace e2e
