/*
 * Checks one HTTP exchange of the client from both ends: what goes out, as the fake server
 * recorded it, and what comes back as body, error text and error kind. Most tests script a reply,
 * make the call with its limits in Options, and compare; many run a table of cases against one
 * server, replacing the script or clearing the records between rounds. Several tests also make a
 * further call after a failure or a different request, because handles and connections are kept
 * between calls and must not carry anything over.
 */
#include "common/http/request.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/http/headers.hpp"
#include "common/http_test_calls.hpp"
#include "support/fake_open_api.hpp"

namespace {

using namespace httptest;
using namespace std::chrono_literals;

// A Brotli stream cut short after a flushed first block: it decodes to `text`
// and then needs more input.
std::string FlushedBrotli(const std::string& text) {
  // The encoder works through in and out parameters: each call moves next_in and next_out forward
  // and lowers the two available counts by what it used.
  BrotliEncoderState* encoder = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  const auto* next_in = reinterpret_cast<const uint8_t*>(text.data());
  size_t available_in = text.size();
  std::string out;
  do {
    uint8_t buffer[4096];
    uint8_t* next_out = buffer;
    size_t available_out = sizeof buffer;
    // A flush pushes out everything given so far but does not write the end of the stream. With
    // the finish operation the stream would be complete, and the tests of a cut body would have
    // nothing to detect.
    BrotliEncoderCompressStream(encoder, BROTLI_OPERATION_FLUSH, &available_in, &next_in,
                                &available_out, &next_out, nullptr);
    // The distance next_out has moved is the number of bytes written in this round; the buffer is
    // then reused from its start. The loop goes on until the input is used up and the encoder
    // holds no more output.
    out.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(next_out - buffer));
  } while (available_in > 0 || BrotliEncoderHasMoreOutput(encoder));
  BrotliEncoderDestroyInstance(encoder);
  return out;
}

// A complete Brotli stream of `text`, unlike the cut one above.
std::string BrotliOf(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  // In and out parameter: it goes in as the room available and comes back as the length written,
  // to which the string is then cut.
  size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// A word starts at the beginning of the name and after each '-', and the other letters become
// lower case. A name holding a character that header names do not allow comes back unchanged, as
// does the empty one.
TEST(CanonicalHeaderKey, UpperCasesWordStartsOfValidNamesOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"content-type", "Content-Type"},   {"CONTENT-TYPE", "Content-Type"},
      {"access_token", "Access_token"},  // '_' does not start a word
      {"x-REQUEST--id", "X-Request--Id"}, {"1st-try", "1st-Try"},
      {"user agent", "user agent"},  // a blank is not allowed in a name
      {"x-caf\xc3\xa9", "x-caf\xc3\xa9"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(common::http::CanonicalHeaderKey(c.in), c.out) << c.in;
}

// Gives each test its own fake server, so the number of recorded requests can be checked exactly.
class HttpRequestTest : public ::testing::Test {
 protected:
  std::string Url(const std::string& target) const { return api_.BaseUrl() + target; }

  FakeOpenApi api_;
};

// Each case compares the recorded request with the caller's: method, target and body in full, then
// the headers that must be there and those that must not. The absent lists matter because an HTTP
// library may add headers such as Accept or Expect unasked.
TEST_F(HttpRequestTest, SendsExactlyTheCallersRequest) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    std::string method, target, body;
    HeaderMap headers;
    std::string sent_method;
    Headers sent;                     // exact names as they went out
    std::vector<std::string> absent;  // compared ignoring case
  } cases[] = {
      {"empty method is GET",
       "",
       "/open/v1/user_info?",
       "",
       {},
       "GET",
       {{"User-Agent", "mcp"}},
       {"Accept", "Accept-Encoding", "Content-Type", "Expect"}},
      {"query kept as written", "GET", "/open/v1/list?a=1&b=%20x", "", {}, "GET", {}, {}},
      {"lower-case names go out canonical",
       "GET",
       "/x?",
       "",
       {{"access_token", "tok"}, {"x-request-id", "7"}},
       "GET",
       {{"Access_token", "tok"}, {"X-Request-Id", "7"}},
       {}},
      {"caller User-Agent replaced",
       "GET",
       "/x?",
       "",
       {{"user-agent", "other/1.0"}},
       "GET",
       {{"User-Agent", "mcp"}},
       {}},
      {"same canonical name: later entry wins",
       "GET",
       "/x?",
       "",
       {{"X-Trace", "first"}, {"x-trace", "second"}},
       "GET",
       {{"X-Trace", "second"}},
       {}},
      {"caller Accept kept",
       "GET",
       "/x?",
       "",
       {{"accept", "text/html"}},
       "GET",
       {{"Accept", "text/html"}},
       {}},
      {"POST body with its length",
       "POST",
       "/open/v1/x",
       R"({"a":1})",
       {{"content-type", "application/json"}},
       "POST",
       {{"Content-Type", "application/json"}, {"Content-Length", "7"}},
       {"Expect", "Transfer-Encoding", "Accept", "Accept-Encoding"}},
      {"POST without body",
       "POST",
       "/open/v1/x",
       "",
       {},
       "POST",
       {{"Content-Length", "0"}},
       {"Content-Type", "Transfer-Encoding"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the count of one request below would fail from the second case on.
    api_.ClearRequests();
    base::Received response = Call(Url(c.target), c.method, c.body, c.headers);
    EXPECT_EQ(ErrorOf(response), "");
    std::vector<RecordedRequest> requests = api_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& got = requests[0];
    EXPECT_EQ(got.method, c.sent_method);
    EXPECT_EQ(got.target, c.target);
    EXPECT_EQ(got.body, c.body);
    // Holds for each case, also the one where the caller gives a User-Agent: that value is
    // replaced, not sent beside the client's own.
    EXPECT_EQ(CountHeader(got, "User-Agent"), 1);
    for (const auto& sent : c.sent) {
      // Plain references: clang 14 cannot capture a structured binding in a lambda.
      const std::string& name = sent.first;
      const std::string& value = sent.second;
      // The name is compared letter by letter, since its canonical spelling is part of what is
      // checked: "access_token" must have gone out as "Access_token".
      auto exact = std::find_if(got.headers.begin(), got.headers.end(),
                                [&](const auto& header) { return header.first == name; });
      ASSERT_NE(exact, got.headers.end()) << name;
      EXPECT_EQ(exact->second, value) << name;
      // A second line of the same name would show that two entries such as X-Trace and x-trace
      // were both sent instead of merged.
      EXPECT_EQ(CountHeader(got, name), 1) << name;
    }
    for (const auto& name : c.absent) EXPECT_FALSE(got.HasHeader(name)) << name;
  }
}

// Handles and their settings are kept from one exchange to the next on a
// thread; every shape of request follows every other, and the second must go
// out as if it were the first.
TEST_F(HttpRequestTest, NothingOfOneRequestReachesTheNext) {
  // The parts of a request that a reused handle could carry over into the next one.
  struct Shape {
    std::string method, body;
    HeaderMap headers;
  };
  // The shapes differ in method, body and headers, so a leftover can be told from what belongs.
  // OPTIONS gives no headers at all, which exposes anything kept from the request before it. Seven
  // shapes make 49 ordered pairs, each shape following itself included.
  const std::vector<Shape> shapes = {
      {"GET", "", {{"X-Shape", "GET"}, {"Accept", "text/plain"}}},
      {"HEAD", "", {{"X-Shape", "HEAD"}}},
      {"POST", R"({"a":1})", {{"X-Shape", "POST"}, {"Content-Type", "application/json"}}},
      {"PUT", "put body", {{"X-Shape", "PUT"}}},
      {"PATCH", "", {{"X-Shape", "PATCH"}}},
      {"DELETE", "", {{"X-Shape", "DELETE"}}},
      {"OPTIONS", "", {}},
  };
  for (const Shape& shape : shapes) {
    if (shape.method != "HEAD") api_.Reply(shape.method, "/s/" + shape.method, Reply(200, "reply"));
  }
  // The HEAD path was left out of the loop above and is scripted under GET instead.
  api_.Reply("GET", "/s/HEAD", Reply(200, "reply"));
  for (const Shape& first : shapes) {
    for (const Shape& second : shapes) {
      SCOPED_TRACE(first.method + " then " + second.method);
      EXPECT_EQ(ErrorOf(Call(Url("/s/" + first.method), first.method, first.body, first.headers)),
                "");
      // Forgets the first request, so the checks below see the second one alone.
      api_.ClearRequests();
      base::Received response =
          Call(Url("/s/" + second.method), second.method, second.body, second.headers);
      EXPECT_EQ(ErrorOf(response), "");
      EXPECT_EQ(response.body, second.method == "HEAD" ? "" : "reply");
      std::vector<RecordedRequest> requests = api_.Requests();
      ASSERT_EQ(requests.size(), 1u);
      const RecordedRequest& got = requests[0];
      EXPECT_EQ(got.method, second.method);
      EXPECT_EQ(got.target, "/s/" + second.method);
      EXPECT_EQ(got.body, second.body);
      // POST, PUT and PATCH announce a length even without a body, so the empty PATCH sends "0". A
      // method such as GET or DELETE without a body sends no length.
      bool sends_length = !second.body.empty() || second.method == "POST" ||
                          second.method == "PUT" || second.method == "PATCH";
      EXPECT_EQ(got.Header("Content-Length"),
                sends_length ? std::to_string(second.body.size()) : "");
      for (const char* name : {"X-Shape", "Accept", "Content-Type"}) {
        // A header the second shape does not give must be missing, not left from the first: after
        // POST, the OPTIONS request may carry no X-Shape.
        auto given = second.headers.find(name);
        EXPECT_EQ(got.Header(name), given == second.headers.end() ? "" : given->second) << name;
      }
    }
  }
}

// Content-Encoding as RFC 9110 reads it: names in any letter case, a list
// in the order the codings were applied, repeated lines one list, identity
// no coding at all. A coding this client does not undo fails the call and is
// named, instead of handing undecoded bytes to the JSON reader.
TEST_F(HttpRequestTest, ReturnsAnyStatusAndDecodesTheCodingsItKnows) {
  const std::string json =
      R"({"code":0,"msg":"ok","data":{"text":")" + std::string(300, 'z') + R"("}})";
  const std::string packed = BrotliOf(json);
  // Here the fake server is told to use Brotli; the replies made by `coded` carry bytes packed
  // beforehand under exactly the header lines listed.
  FakeReply compressed = Reply(200, json);
  compressed.brotli = true;
  // One header line for each value, so {"identity", "br"} sends two lines. The body is Brotli
  // whatever the lines say, so refusing "gzip" rests on the name and not on the bytes.
  auto coded = [&](std::vector<std::string> values) {
    FakeReply reply = Reply(200, packed);
    for (std::string& value : values) reply.headers.emplace_back("Content-Encoding", value);
    return reply;
  };
  // An empty `fault` marks a case that must succeed with `want`; otherwise the body must be empty
  // and `want` is not looked at.
  struct Case {
    const char* name;
    FakeReply reply;
    std::string want;   // the body, on success
    std::string fault;  // else the end of the error text
  } cases[] = {
      {"status 500 is no error", Reply(500, R"({"code":500,"msg":"boom"})"),
       R"({"code":500,"msg":"boom"})", ""},
      {"br decoded", compressed, json, ""},
      {"br among blanks decoded", coded({"  br "}), json, ""},
      {"BR decoded", coded({"BR"}), json, ""},
      {"Br decoded", coded({"Br"}), json, ""},
      {"br, identity decoded", coded({"br, identity"}), json, ""},
      {"identity, br decoded", coded({"identity,br"}), json, ""},
      {"identity and br on two lines decoded", coded({"identity", "br"}), json, ""},
      {"empty list elements skipped", coded({" , br ,", ","}), json, ""},
      {"identity alone left raw", Reply(200, json, {{"Content-Encoding", "Identity"}}), json, ""},
      {"empty value left raw", Reply(200, json, {{"Content-Encoding", ""}}), json, ""},
      {"gzip named", coded({"gzip"}), "", R"(reply Content-Encoding "gzip" is not decoded here)"},
      {"deflate named", coded({"deflate"}), "",
       R"(reply Content-Encoding "deflate" is not decoded here)"},
      {"gzip under br named", coded({"gzip, br"}), "",
       R"(reply Content-Encoding "gzip" is not decoded here)"},
      {"gzip on a line of its own named", coded({"br", "GZIP"}), "",
       R"(reply Content-Encoding "GZIP" is not decoded here)"},
      {"br twice", coded({"br", "br"}), "",
       R"(reply Content-Encoding "br" applied 2 times; it is decoded once here)"},
      {"not a coding name", coded({"br;q=1"}), "", "reply Content-Encoding malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api_.Reply("GET", "/reply", c.reply);
    base::Received response = Call(Url("/reply?"));
    if (c.fault.empty()) {
      EXPECT_EQ(ErrorOf(response), "");
      EXPECT_EQ(response.body, c.want);
    } else {
      // The whole text is compared: method, full address and then the fault, with the coding
      // spelled as the server sent it, for example "GZIP".
      EXPECT_EQ(ErrorOf(response), "GET " + Url("/reply?") + ": " + c.fault);
      EXPECT_EQ(response.body, "");
    }
  }

  // Nothing is scripted for this path, so the server's own HTML page comes back. It is still a
  // reply, and so no error.
  base::Received missing = Call(Url("/nowhere?"));
  EXPECT_EQ(ErrorOf(missing), "");
  EXPECT_NE(missing.body.find("<html>"), std::string::npos);
}

// Letters that Brotli cannot shrink much, so their stream spans many input pieces.
std::string ScrambledLetters(size_t count) {
  std::string text;
  // A fixed start value gives the same text in each run. Unsigned arithmetic wraps around, so the
  // overflow in the multiplication is well defined.
  unsigned state = 12345;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    // The upper 16 bits are used because the low bits of such a generator repeat after short
    // periods. The first state is 3554416254; shifted it is 54236, which 26 divides evenly, so the
    // text begins with 'a'.
    text += static_cast<char>('a' + (state >> 16) % 26);
  }
  return text;
}

// When a transfer breaks off midway, the response holds both the error and the bytes that had
// arrived. The kind tells a reply that cannot be decoded, kBadReply, from a lost connection,
// kConnection.
TEST_F(HttpRequestTest, BodyCutShortKeepsWhatArrivedWithAnError) {
  const std::string first = ScrambledLetters(400);
  // The first block decodes properly; the bytes after it are no valid Brotli, so the fault comes
  // after some text has already been decoded.
  FakeReply garbage_after_block =
      Reply(200, FlushedBrotli(first) + "\xff\xff\xff\xff\xff\xff", {{"Content-Encoding", "br"}});
  // Copied for its Content-Encoding header; the body alone is replaced.
  FakeReply stream_cut = garbage_after_block;
  stream_cut.body = FlushedBrotli(first);
  // The reply is 100 bytes long but the connection drops after 40, exactly where the letters
  // change, so a single 'b' in the result would be one byte too many.
  FakeReply connection_lost = Reply(200, std::string(40, 'a') + std::string(60, 'b'));
  connection_lost.drop_after = 40;
  struct Case {
    const char* name;
    FakeReply reply;
    std::string arrived;
    bool all_of_it;  // else a non-empty start of it: the decoder may hold back its last piece
    Error kind;
  } cases[] = {
      {"malformed Brotli", garbage_after_block, first, false, Error::kBadReply},
      {"Brotli stream without its end", stream_cut, first, true, Error::kBadReply},
      {"connection lost mid-body", connection_lost, std::string(40, 'a'), true, Error::kConnection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api_.Reply("GET", "/partial", c.reply);
    common::http::Response response = Call(Url("/partial?"));
    // Compared as text so that a failure prints the names of the kinds.
    EXPECT_EQ(to_string(response.kind), to_string(c.kind));
    if (c.all_of_it) {
      EXPECT_EQ(response.body, c.arrived);
    } else {
      EXPECT_FALSE(response.body.empty());
      EXPECT_TRUE(c.arrived.starts_with(response.body)) << response.body;
    }
    // rfind with position 0 looks at the start alone, so this asks whether the error begins with
    // method and address.
    EXPECT_EQ(ErrorOf(response).rfind("GET " + Url("/partial?") + ": ", 0), 0u)
        << ErrorOf(response);
  }
}

// The limit of 1 s passes long before the reply, which is held back for 3 s. The reply, the
// request body and the token all contain the word "secret", so one search of the error text covers
// all three.
TEST_F(HttpRequestTest, TimeLimitBeforeTheReplyGivesNoBodyAndNoSecrets) {
  FakeReply slow = Reply(200, "secret-reply");
  slow.delay = 3s;
  api_.Reply("POST", "/open/v1/slow", slow);
  Options options;
  options.timeout.value = 1s;

  auto start = std::chrono::steady_clock::now();
  common::http::Response response = Call(Url("/open/v1/slow"), "POST", R"({"secret":"body"})",
                                         {{"access_token", "secret-token"}}, options);
  auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(response.body, "");
  EXPECT_EQ(ErrorOf(response).rfind("POST " + Url("/open/v1/slow") + ": ", 0), 0u)
      << ErrorOf(response);
  EXPECT_NE(ErrorOf(response).find("Timeout"), std::string::npos) << ErrorOf(response);
  EXPECT_EQ(response.kind, Error::kTimeout);
  EXPECT_EQ(ErrorOf(response).find("secret"), std::string::npos) << ErrorOf(response);
  // The lower bound leaves 100 ms for timer tolerance. The upper one stays under the 3 s delay,
  // which proves that the call did not wait for the reply.
  EXPECT_GE(elapsed, 900ms);
  EXPECT_LT(elapsed, 2500ms);
}

// The limit applies to the decoded size: 1001 equal letters pack into far fewer than 1000 bytes
// and must still be refused. A body of exactly 1000 bytes fits.
TEST_F(HttpRequestTest, ReplyLimitCountsDecodedBytesAndKeepsNothingOfALargerReply) {
  constexpr size_t kLimit = 1000;
  const std::string at_limit(kLimit, 'x');
  const std::string over_limit(kLimit + 1, 'x');
  // The announced length of 1001 is the one thing set here, so the refusal has to come from the
  // header.
  FakeReply announced_over;
  announced_over.announced = kLimit + 1;
  // A body without end and without an announced length: the call can finish only if the client
  // counts what arrives and stops by itself.
  FakeReply endless;
  endless.endless = true;
  struct Case {
    const char* name;
    FakeReply reply;
    bool fits;
  } cases[] = {
      {"plain body at the limit", Reply(200, at_limit), true},
      {"plain body one over", Reply(200, over_limit), false},
      {"br decoding to the limit", Reply(200, BrotliOf(at_limit), {{"Content-Encoding", "br"}}),
       true},
      {"br decoding to one over", Reply(200, BrotliOf(over_limit), {{"Content-Encoding", "br"}}),
       false},
      {"br bomb", Reply(200, testsupport::BrotliBomb(64 << 20), {{"Content-Encoding", "br"}}),
       false},
      {"Content-Length one over", announced_over, false},
      {"endless chunks", endless, false},
  };
  Options options;
  options.max_reply_bytes = kLimit;
  // The name of the setting is passed along so that the error can tell the user which limit to
  // change; it appears in parentheses at the end of the text.
  options.max_reply_bytes_setting = "limits.reply";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api_.Reply("GET", "/big", c.reply);
    common::http::Response response = Call(Url("/big?"), "GET", "", {}, options);
    EXPECT_EQ(response.kind, c.fits ? Error::kSuccess : Error::kTooLarge);
    if (c.fits) {
      EXPECT_EQ(ErrorOf(response), "");
      EXPECT_EQ(response.body, at_limit);
    } else {
      EXPECT_EQ(ErrorOf(response), "GET " + Url("/big?") +
                                       ": reply larger than the limit of 1000 bytes "
                                       "(limits.reply)");
      // Unlike a body cut short by a fault, the part of a too large reply that had arrived is
      // dropped.
      EXPECT_EQ(response.body, "");
    }
  }
  // The announced length alone says a HEAD reply has no body to refuse.
  api_.Reply("GET", "/big", announced_over);
  EXPECT_EQ(ErrorOf(Call(Url("/big?"), "HEAD", "", {}, options)), "");
}

// A length no string can hold makes the body's first block throw inside
// libcurl's header callback. The exception must end the transfer as an error
// of this call alone, and the next call must find a working handle.
TEST_F(HttpRequestTest, FaultInsideACallbackFailsOnlyThatCall) {
  FakeReply absurd;
  // 2^63 is 9223372036854775808, more than the largest size a std::string allows on common 64-bit
  // platforms.
  absurd.announced = std::size_t{1} << 63;
  api_.Reply("GET", "/absurd", absurd);
  api_.Reply("GET", "/fine", Reply(200, "{}"));
  Options options;
  // The largest possible limit; with a lower one the announced length would be refused as too
  // large and the callback would never get as far as throwing.
  options.max_reply_bytes = ~std::size_t{0};
  base::Received failed = Call(Url("/absurd?"), "GET", "", {}, options);
  EXPECT_NE(ErrorOf(failed).find("fault while receiving the reply"), std::string::npos)
      << ErrorOf(failed);
  EXPECT_EQ(failed.body, "");
  // Uses the same thread as the failed call, and therefore whatever handle that call left behind.
  for (int i = 0; i < 3; ++i) {
    base::Received next = Call(Url("/fine?"), "GET", "", {}, options);
    EXPECT_EQ(ErrorOf(next), "");
    EXPECT_EQ(next.body, "{}");
  }
}

// Bytes keep arriving, so a limit that watched for silence alone might not end this call. The 2 s
// must cover the transfer as a whole.
TEST_F(HttpRequestTest, TimeLimitHoldsWhileABodyTricklesIn) {
  FakeReply trickle = Reply(200, std::string(100, 'a'));
  trickle.drip = 1s;
  api_.Reply("GET", "/trickle", trickle);
  Options options;
  options.timeout.value = 2s;
  common::http::Response response = Call(Url("/trickle?"), "GET", "", {}, options);
  EXPECT_NE(ErrorOf(response).find("Timeout"), std::string::npos) << ErrorOf(response);
  EXPECT_EQ(response.kind, Error::kTimeout);
  // How much arrived depends on timing, so any beginning of the body is accepted, an empty one
  // included.
  EXPECT_TRUE(std::string(100, 'a').starts_with(response.body)) << response.body;
}

TEST_F(HttpRequestTest, UnreachableServerFailsWithEmptyBody) {
  std::string url;
  {
    // The server is destroyed at the end of this block, which leaves an address that was valid a
    // moment ago and where nobody listens now. The address is copied out before that.
    FakeOpenApi gone;
    url = gone.BaseUrl() + "/x?";
  }
  common::http::Response response = Call(url);
  EXPECT_EQ(response.body, "");
  EXPECT_EQ(ErrorOf(response).rfind("GET " + url + ": ", 0), 0u) << ErrorOf(response);
  EXPECT_EQ(response.kind, Error::kConnection);
}

// Each of these must be refused as kInvalidRequest with an error that names the faulty part. A
// line break in a method or header value would let the caller add a header line of its own, here
// X-Evil.
TEST_F(HttpRequestTest, RejectedRequestsAreNeverSent) {
  const std::string port = std::to_string(api_.Port());
  struct Case {
    const char* name;
    std::string url, method;
    HeaderMap headers;
    std::string error_part;
    // A byte not expected in any error text, so cases without a secret pass the check below. An
    // empty default would not work, because find reports an empty string as found at position 0.
    std::string never_shown = "\x01";
  } cases[] = {
      {"path only", "/open/v1/user_info?", "GET", {}, "scheme"},
      {"empty address", "", "GET", {}, "scheme"},
      {"host without scheme", "127.0.0.1:" + port + "/x?", "GET", {}, "scheme"},
      {"other scheme", "ftp://127.0.0.1:" + port + "/x", "GET", {}, "\"ftp\""},
      {"blank in the host", "http://127.0.0.1 x:" + port + "/x?", "GET", {}, "URL using bad"},
      {"method with a blank", Url("/x?"), "GE T", {}, "method"},
      {"method with a line break", Url("/x?"), "GET\r\nX-Evil: 1", {}, "method"},
      {"header name with a blank", Url("/x?"), "GET", {{"x name", "v"}}, "x name"},
      {"header value with a line break",
       Url("/x?"),
       "GET",
       {{"access_token", "s3cr3t\r\nX-Evil: 1"}},
       "Access_token",
       "s3cr3t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    common::http::Response response = Call(c.url, c.method, "body", c.headers);
    EXPECT_EQ(response.kind, Error::kInvalidRequest);
    EXPECT_EQ(response.body, "");
    EXPECT_NE(ErrorOf(response).find(c.error_part), std::string::npos) << ErrorOf(response);
    EXPECT_EQ(ErrorOf(response).find(c.never_shown), std::string::npos) << ErrorOf(response);
  }
  // Checked once after the loop: no case may have reached the server, including those whose
  // address was fine.
  EXPECT_TRUE(api_.Requests().empty());
  // The handle that refused them serves the next request as usual.
  api_.Reply("GET", "/x", Reply(200, "after"));
  EXPECT_EQ(Call(Url("/x?")).body, "after");
}

TEST(HttpRequestTls, ExtraCaIsTrustedOnlyWhenGiven) {
  FakeOpenApi api(FakeOpenApi::Scheme::kHttps);
  api.Reply("GET", "/x", Reply(200, "over tls"));
  Options trusting;
  trusting.extra_ca_file = api.CaFile();

  // The trusted call first, so that a connection it leaves behind would be
  // found by the second call if connections leaked across trust settings.
  base::Received trusted = Call(api.BaseUrl() + "/x?", "GET", "", {}, trusting);
  EXPECT_EQ(ErrorOf(trusted), "");
  EXPECT_EQ(trusted.body, "over tls");

  // The same address without the extra CA file must fail the certificate check.
  common::http::Response untrusted = Call(api.BaseUrl() + "/x?");
  EXPECT_EQ(untrusted.kind, Error::kTls) << ErrorOf(untrusted);
  EXPECT_EQ(untrusted.body, "");
  EXPECT_NE(ErrorOf(untrusted), "");

  Options missing_file;
  // A CA file that does not exist must fail the call and be named in the error, not be passed
  // over.
  missing_file.extra_ca_file = api.CaFile() + ".absent";
  base::Received unreadable = Call(api.BaseUrl() + "/x?", "GET", "", {}, missing_file);
  EXPECT_NE(ErrorOf(unreadable).find(missing_file.extra_ca_file), std::string::npos)
      << ErrorOf(unreadable);
  // The trusted call is the single request recorded; the other two failed before sending one.
  EXPECT_EQ(api.Requests().size(), 1u);
}

// Runs once over plain HTTP and once over TLS, with a GET followed by a POST to show that a change
// of method does not cost the connection.
TEST(HttpRequestConnections, SequentialCallsReuseOneConnection) {
  for (auto scheme : {FakeOpenApi::Scheme::kHttp, FakeOpenApi::Scheme::kHttps}) {
    FakeOpenApi api(scheme);
    SCOPED_TRACE(api.BaseUrl());
    api.Reply("GET", "/x", Reply(200, "{}"));
    api.Reply("POST", "/y", Reply(200, "{}"));
    Options options;
    options.extra_ca_file = api.CaFile();
    EXPECT_EQ(ErrorOf(Call(api.BaseUrl() + "/x?", "GET", "", {}, options)), "");
    EXPECT_EQ(ErrorOf(Call(api.BaseUrl() + "/y", "POST", "{}", {}, options)), "");
    std::vector<RecordedRequest> requests = api.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The client's port belongs to one connection, so two equal ports mean that the second request
    // went over the first one's connection.
    EXPECT_EQ(requests[0].remote_port, requests[1].remote_port);
  }
}

// Four threads make ten calls each at the same time, so the server must have recorded 40 requests.
TEST(HttpRequestConnections, CallsFromSeveralThreadsAtOnce) {
  FakeOpenApi api;
  api.Reply("GET", "/x", Reply(200, "ok"));
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs; the
    // rest is shared by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        base::Received response = Call(api.BaseUrl() + "/x?");
        // Each thread counts in its own element, so no lock is needed; the counts are read after
        // the joins.
        if (!response || response.body != "ok") ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  EXPECT_EQ(api.Requests().size(), 40u);
}

}  // namespace
