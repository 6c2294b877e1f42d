/*
 * Checks how the access token is fetched, kept and renewed. Get reads the sealed cache file and
 * uses its token while it is fresh; otherwise it asks a fake endpoint and seals the reply into the
 * file, with a lock file keeping the servers of one directory from renewing at once. The fixture
 * supplies the directory and the endpoint, whose reply must be set before a Get that fetches, and
 * the count of requests shows whether the network was used. A failed Token may still carry the
 * reply and the token, so tests check these parts one by one.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/crypto/aes_gcm.hpp"
#include "platform/platform.hpp"
#include "service/access_token.hpp"
#include "service/capture_stderr.hpp"
#include "support/fake_open_api.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using service::Token;
using service::TokenCache;
using testsupport::Answer;
using testsupport::FakeOpenApi;
using testsupport::FakeReply;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

constexpr const char* kTokenPath = "/open/v1/access_token";
const std::string kKey = "0123456789abcdef01234567";  // 24 bytes: AES-192
// Only the beginning of the error; the cause of the failure follows it.
const std::string kSaveFailed = "保存 token 文件失败，请检查是否填写了 SOURCE_DIR 字段：";

std::int64_t Now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

// Spaces and an extra member show that the file keeps the reply byte for byte.
std::string TokenReply(const std::string& token, std::int64_t expire_in) {
  // The token goes in unescaped, and expire_in is a point in Unix seconds, comparable with Now().
  return R"({"code":0, "msg":"ok", "data":{"access_token":")" + token + R"(","expire_in":)" +
         std::to_string(expire_in) + R"(}, "trace_id":"t-1"})";
}

// A backward search that begins at position 0 can match only there, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Service objects made by one test share its directory and its fake endpoint, and so act as
// several servers on one cache file.
class TokenCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
  }

  // Returns a new object on each call. Tests that need another key, folder or wait change the
  // fields before they call Get.
  TokenCache Service() {
    TokenCache s;
    s.client.host = api_.BaseUrl();
    s.app_id = "app-1";
    s.app_secret = "secret-1";
    s.source_dir = dir_.string();
    s.key = kKey;
    s.client.http.timeout.value = std::chrono::seconds(5);
    return s;
  }
  fs::path CacheFile() const { return dir_ / "access_token.json"; }

  // ASSERT leaves only this helper when sealing fails; the calling test goes on with the failure
  // recorded.
  void WriteCache(const std::string& plaintext, const std::string& key = kKey) {
    auto sealed = common::crypto::Seal(key, plaintext);
    ASSERT_TRUE(sealed) << sealed.error().cause;
    WriteBytes(CacheFile(), sealed.value());
  }
  // Opens with the fixture's key, so it also proves which key sealed the file. The cause is read
  // only when opening failed.
  std::string OpenCache() {
    auto opened = common::crypto::Open(kKey, ReadBytes(CacheFile()));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().cause);
    return opened ? opened.value() : std::string();
  }
  // One reply serves repeated requests until another is set.
  void ReplyToken(const std::string& body) { api_.Reply("POST", kTokenPath, Answer(body)); }
  std::size_t TokenRequests() const { return api_.RequestsTo(kTokenPath).size(); }

  FakeOpenApi api_;
  testsupport::TempDir temp_;
  fs::path dir_;
};

TEST_F(TokenCacheTest, NoFileFetchesOnceAndStoresTheSealedReply) {
  const std::string reply = TokenReply("tok-new", Now() + 7200);
  ReplyToken(reply);
  testing_util::CaptureStderr err;
  auto s = Service();
  Token r = s.Get();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.reply.body, reply);
  EXPECT_EQ(r.access_token, "tok-new");

  auto sent = api_.Requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, R"({"app_id":"app-1","secret_key":"secret-1"})");
  // This request is the one that obtains the token, so it cannot carry one.
  EXPECT_FALSE(sent[0].HasHeader("access_token"));

  // AES-GCM ciphertext is as long as its plaintext; the 12-byte nonce and the 16-byte tag make up
  // the 28 bytes more.
  EXPECT_EQ(fs::file_size(CacheFile()), reply.size() + 28);
  EXPECT_EQ(OpenCache(), reply);
  struct stat st {};
  ASSERT_EQ(::stat(CacheFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The lock file is meant to stay beside the cache; only the temporary file of the write must be
  // gone.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"access_token.json", "access_token.json.lock"}))
      << "no temporary file left behind";

  // The next call finds the file and stays off the network.
  auto again = Service();
  Token cached = again.Get();
  ASSERT_TRUE(cached) << cached.error();
  EXPECT_EQ(cached.reply.body, reply);
  EXPECT_EQ(cached.access_token, "tok-new");
  // Still the one request of the first call.
  EXPECT_EQ(TokenRequests(), 1u);
  err.Restore();
  EXPECT_EQ(err.Text(), "");
}

// The token is renewed 300 seconds before "expire_in": at exactly now + 300 it
// is already stale, one second later it is still good.
TEST_F(TokenCacheTest, ValidityRuleRenewsAheadOfExpiry) {
  struct Case {
    const char* name;
    // Built from the second in which the attempt starts, since the boundary cases are off by one
    // second only.
    std::function<std::string(std::int64_t now)> cache;
    bool want_cached;
  };
  // The case expired 299 seconds ago guards the sign of the margin. With now at 1000 its expiry is
  // 701: adding 300 would give 1001 and pass it as good, while taking 300 off gives 401, long
  // past. An empty token, a missing "data" and a null expiry count as having no usable token and
  // lead to a renewal; values of a wrong type are errors instead, as the next test shows.
  const Case cases[] = {
      {"an hour left", [](auto now) { return TokenReply("tok-old", now + 3600); }, true},
      {"301 seconds left", [](auto now) { return TokenReply("tok-old", now + 301); }, true},
      {"300 seconds left", [](auto now) { return TokenReply("tok-old", now + 300); }, false},
      {"expires now", [](auto now) { return TokenReply("tok-old", now); }, false},
      {"expired 299 seconds ago", [](auto now) { return TokenReply("tok-old", now - 299); }, false},
      {"empty token", [](auto now) { return TokenReply("", now + 3600); }, false},
      {"no data", [](auto) { return std::string(R"({"code":0,"msg":"ok"})"); }, false},
      {"null expiry",
       [](auto) {
         return std::string(R"({"data":{"access_token":"tok-old",)"
                            R"("expire_in":null}})");
       },
       false},
  };
  const std::string fresh = TokenReply("tok-new", Now() + 7200);
  ReplyToken(fresh);
  for (const auto& c : cases) {
    // Retried when the clock ticks during the call, which would shift the boundary.
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::int64_t before = Now();
      const std::string stored = c.cache(before);
      WriteCache(stored);
      // Drops the requests of earlier cases and attempts, so the counts below belong to this call
      // alone.
      api_.ClearRequests();
      auto s = Service();
      Token r = s.Get();
      if (Now() != before) continue;
      ASSERT_TRUE(r) << c.name << ": " << r.error();
      if (c.want_cached) {
        EXPECT_EQ(TokenRequests(), 0u) << c.name;
        EXPECT_EQ(r.access_token, "tok-old") << c.name;
        // The caller gets the stored reply byte for byte, not one rebuilt from its fields.
        EXPECT_EQ(r.reply.body, stored) << c.name;
      } else {
        EXPECT_EQ(TokenRequests(), 1u) << c.name;
        EXPECT_EQ(r.access_token, "tok-new") << c.name;
        EXPECT_EQ(r.reply.body, fresh) << c.name;
        EXPECT_EQ(OpenCache(), fresh) << c.name << ": file not rewritten";
      }
      break;
    }
  }
}

// A cache file that exists but cannot be used is an error, unlike a missing or stale one: Get
// neither fetches nor overwrites it, even with a good reply waiting at the endpoint.
TEST_F(TokenCacheTest, UnusableCacheFailsEveryCallWithoutFetching) {
  ReplyToken(TokenReply("tok-new", Now() + 7200));
  auto sealed = [](const std::string& key, const std::string& plain) {
    return common::crypto::Seal(key, plain).value();
  };
  const std::string good = sealed(kKey, TokenReply("tok-old", Now() + 3600));
  struct Case {
    const char* name;
    std::string file;
    std::string want;  // exact text, or prefix when `prefix`
    bool prefix;
  };
  // Five bytes are too few for the 12-byte nonce, which has an error of its own. Twenty hold the
  // nonce but only 8 of the 16 tag bytes, so decryption fails. The altered file has the lowest bit
  // of byte 15 flipped at unchanged length, which the GCM tag must reveal. The remaining files
  // decrypt, and fail as JSON or by the type of a field, except the one sealed under another key.
  const Case cases[] = {
      {"5-byte file", "12345", "加密数据不完整，缺少 nonce", false},
      {"20-byte file", good.substr(0, 20), "解密失败：", true},
      {"written under another key", sealed(std::string(24, 'x'), "{}"), "解密失败：", true},
      {"altered byte", std::string(good).replace(15, 1, 1, static_cast<char>(good[15] ^ 1)),
       "解密失败：", true},
      {"plaintext not JSON", sealed(kKey, "<html>"), "解析 JSON 数据失败：", true},
      {"plaintext an array", sealed(kKey, "[]"), "解析 JSON 数据失败：", true},
      {"token not text", sealed(kKey, R"({"code":0,"data":{"access_token":5}})"),
       "解析数据字段失败：", true},
      {"expiry with fraction", sealed(kKey, R"({"data":{"access_token":"t","expire_in":1.5}})"),
       "解析数据字段失败：", true},
      {"data not an object", sealed(kKey, R"({"code":0,"data":"tok"})"), "解析数据字段失败：",
       true},
      {"numeric token", sealed(kKey, R"({"code":0,"data":{"access_token":987654321012}})"),
       "解析数据字段失败：", true},
  };
  for (const auto& c : cases) {
    WriteBytes(CacheFile(), c.file);
    // The second call shows that a failure repeats and does not turn into a fetch.
    for (int call = 0; call < 2; ++call) {
      auto s = Service();
      Token r = s.Get();
      ASSERT_FALSE(r) << c.name;
      if (c.prefix) {
        EXPECT_TRUE(StartsWith(r.error(), c.want)) << c.name << ": " << r.error();
        EXPECT_GT(r.error().size(), c.want.size()) << c.name << ": cause missing";
      } else {
        EXPECT_EQ(r.error(), c.want) << c.name;
      }
      // Errors may reach logs and clients, so neither the key nor a token of the wrong type may be
      // quoted in them.
      EXPECT_EQ(r.error().find(kKey), std::string::npos);
      EXPECT_EQ(r.error().find("987654321012"), std::string::npos) << r.error();
      EXPECT_TRUE(r.reply.body.empty()) << c.name;
      EXPECT_TRUE(r.access_token.empty()) << c.name;
    }
    EXPECT_EQ(TokenRequests(), 0u) << c.name;
    EXPECT_EQ(ReadBytes(CacheFile()), c.file) << c.name << ": file touched";
  }
}

TEST_F(TokenCacheTest, UnreadableCacheReturnsTheFileSystemError) {
  ReplyToken(TokenReply("tok-new", Now() + 7200));
  // A failure to read differs from a missing file: it must be reported, and no token is requested.
  fs::create_directory(CacheFile());  // opens, but cannot be read
  auto s = Service();
  Token r = s.Get();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("access_token.json"), std::string::npos) << r.error();
  EXPECT_EQ(TokenRequests(), 0u);
}

TEST_F(TokenCacheTest, MissingDirectoryGivesTheTokenAndTheSaveError) {
  const std::string reply = TokenReply("tok-new", Now() + 7200);
  ReplyToken(reply);
  for (int call = 1; call <= 2; ++call) {
    auto s = Service();
    // In a folder that does not exist the cache file is simply missing, so Get fetches, and only
    // the save fails. The caller receives the error together with a usable token.
    s.source_dir = (dir_ / "missing").string();
    Token r = s.Get();
    ASSERT_FALSE(r);
    EXPECT_TRUE(StartsWith(r.error(), kSaveFailed)) << r.error();
    EXPECT_GT(r.error().size(), kSaveFailed.size());
    EXPECT_EQ(r.reply.body, reply);
    EXPECT_EQ(r.access_token, "tok-new");
    EXPECT_EQ(TokenRequests(), static_cast<std::size_t>(call)) << "every call fetches again";
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing")) << "the directory is never created";
}

TEST_F(TokenCacheTest, RefusedTokenRequestLeavesTheFileUnchanged) {
  // Already expired, so Get has to ask the endpoint.
  WriteCache(TokenReply("tok-old", Now() - 1000));
  const std::string before = ReadBytes(CacheFile());
  const std::string refusal = R"({"code":40001,"msg":"app secret wrong"})";
  ReplyToken(refusal);
  testing_util::CaptureStderr err;
  auto s = Service();
  Token r = s.Get();
  err.Restore();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "app secret wrong");
  // The refusal's body is handed on, but the token stays empty: the expired one is no fallback.
  EXPECT_EQ(r.reply.body, refusal);
  EXPECT_TRUE(r.access_token.empty());
  EXPECT_EQ(ReadBytes(CacheFile()), before);
  const std::string log = err.Text();
  // The log names the failed call by its URL but leaves out the response, the app secret and the
  // old token.
  EXPECT_NE(log.find("Orvane接口-接口返回错误 url="), std::string::npos) << log;
  EXPECT_EQ(log.find("response="), std::string::npos) << log;
  EXPECT_EQ(log.find("secret-1"), std::string::npos) << log;
  EXPECT_EQ(log.find("tok-old"), std::string::npos) << log;
}

TEST_F(TokenCacheTest, EachWriteDrawsANewNonce) {
  const std::string reply = TokenReply("tok-new", Now() + 7200);
  ReplyToken(reply);
  ASSERT_TRUE(Service().Get());
  const std::string first = ReadBytes(CacheFile());
  // Without the file the second Get must fetch and seal again, with the same plaintext under the
  // same key.
  fs::remove(CacheFile());
  ASSERT_TRUE(Service().Get());
  const std::string second = ReadBytes(CacheFile());
  // Equal files would mean a nonce used twice under one key, which destroys the protection GCM
  // gives.
  EXPECT_NE(first, second);
  EXPECT_EQ(common::crypto::Open(kKey, first).value(), reply);
  EXPECT_EQ(common::crypto::Open(kKey, second).value(), reply);
}

TEST_F(TokenCacheTest, KeyOfAnInvalidLengthFailsAtTheCipher) {
  // AES takes keys of 16, 24 or 32 bytes; this one has 9.
  const std::string key = "nine-byte";
  const std::string prefix = "创建 AES cipher 失败：";
  ReplyToken(TokenReply("tok-new", Now() + 7200));
  auto s = Service();
  s.key = key;
  // There is no file yet, so Get fetches first and fails only when it seals the reply.
  Token fetched = s.Get();
  ASSERT_FALSE(fetched);
  EXPECT_TRUE(StartsWith(fetched.error(), prefix)) << fetched.error();
  EXPECT_EQ(fetched.access_token, "tok-new") << "the write path still hands out the token";
  EXPECT_FALSE(fs::exists(CacheFile()));

  // Sealed under the fixture's valid key, so that a file exists and the bad key now fails on the
  // reading side.
  WriteCache(TokenReply("tok-old", Now() + 3600));
  auto t = Service();
  t.key = key;
  Token read = t.Get();
  ASSERT_FALSE(read);
  EXPECT_TRUE(StartsWith(read.error(), prefix)) << read.error();
  EXPECT_EQ(read.error().find(key), std::string::npos);
  // The one request is that of the first half.
  EXPECT_EQ(TokenRequests(), 1u) << "a read failure never fetches";
}

TEST_F(TokenCacheTest, NumericTokenFromTheEndpointIsNotQuoted) {
  ReplyToken(R"({"code":0,"msg":"ok","data":{"access_token":987654321012,"expire_in":)" +
             std::to_string(Now() + 7200) + "}}");
  testing_util::CaptureStderr err;
  auto s = Service();
  Token r = s.Get();
  err.Restore();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().find("987654321012"), std::string::npos) << r.error();
  // The error names the field by its path in place of the value found there.
  EXPECT_NE(r.error().find("GetAccessTokenData.access_token"), std::string::npos) << r.error();
  EXPECT_EQ(err.Text().find("987654321012"), std::string::npos) << err.Text();
  // A reply that cannot be parsed must not be cached, or each later call would fail on it.
  EXPECT_FALSE(fs::exists(CacheFile()));
}

// A number too large for a double makes the parser quote the whole token in
// its text ("number overflow parsing '…'"), from the endpoint and from the
// cache alike.
TEST_F(TokenCacheTest, NumericTokenPastADoubleIsNotQuoted) {
  const std::string digits(400, '7');
  // The largest double is about 1.8e308, a number of 309 digits, so 400 digits overflow it. The
  // other two add a minus sign and an exponent.
  const std::string tokens[] = {digits, "-" + digits, "7" + digits + "e999"};
  const std::string expiry = std::to_string(Now() + 7200);
  for (const std::string& token : tokens) {
    const std::string reply = R"({"code":0,"msg":"ok","data":{"access_token":)" + token +
                              R"(,"expire_in":)" + expiry + "}}";
    for (bool cached : {false, true}) {
      SCOPED_TRACE(token.substr(0, 3) + (cached ? " from the cache" : " from the endpoint"));
      // The cached round of the token before leaves its file behind; the endpoint round must start
      // without one.
      fs::remove(CacheFile());
      if (cached) WriteCache(reply);
      ReplyToken(reply);
      testing_util::CaptureStderr err;
      Token r = Service().Get();
      err.Restore();
      ASSERT_FALSE(r);
      // Four digits in a row are enough to catch a token that is quoted only in part.
      EXPECT_EQ(r.error().find("7777"), std::string::npos) << r.error();
      EXPECT_EQ(err.Text().find("7777"), std::string::npos) << err.Text();
    }
  }
}

// Whatever stands under the cache file's name besides a small regular file
// is the cache's error at once: no wait in open(), no read without end.
TEST_F(TokenCacheTest, CacheThatIsNoSmallRegularFileFailsAtOnce) {
  const std::string big = dir_.string() + "/big";
  // One byte over the limit of 1048576.
  WriteBytes(big, std::string((std::size_t{1} << 20) + 1, 'x'));
  const std::string fifo = dir_.string() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string target;  // what the cache file is a symlink to; "" for the FIFO itself
    const char* error_part;
  } cases[] = {
      {"FIFO", "", "not a regular file"},
      {"symlink to a FIFO", fifo, "not a regular file"},
      {"symlink to /dev/zero", "/dev/zero", "not a regular file"},
      {"file over 1 MiB", big, "larger than 1048576 bytes"},
  };
  ReplyToken(TokenReply("tok-new", Now() + 7200));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes a link itself and not what it points to, so the targets stay as they are.
    fs::remove(CacheFile());
    if (c.target.empty()) {
      ASSERT_EQ(::mkfifo(CacheFile().c_str(), 0600), 0);
    } else {
      fs::create_symlink(c.target, CacheFile());
    }
    // Runs on a thread of its own, so that a blocked open() shows as a timeout here.
    auto read = std::async(std::launch::async, [this] { return Service().Get(); });
    ASSERT_EQ(read.wait_for(5s), std::future_status::ready) << "the cache read hangs";
    Token r = read.get();
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
    EXPECT_EQ(TokenRequests(), 0u);
  }
  fs::remove(CacheFile());
}

// A lock file that is a FIFO is no lock: the server renews alone, as for a
// lock it cannot open.
TEST_F(TokenCacheTest, LockThatIsAFifoRenewsAlone) {
  ASSERT_EQ(::mkfifo((dir_ / "access_token.json.lock").c_str(), 0600), 0);
  const std::string fresh = TokenReply("tok-alone", Now() + 7200);
  ReplyToken(fresh);
  auto renewal = std::async(std::launch::async, [this] { return Service().Get(); });
  ASSERT_EQ(renewal.wait_for(5s), std::future_status::ready) << "the lock hangs";
  Token r = renewal.get();
  // No lock could be had, yet the token is fetched and also written to the cache.
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.access_token, "tok-alone");
  EXPECT_EQ(OpenCache(), fresh);
}

// A holder that stalls past the others' wait (here: a token endpoint that
// answers it late) must not write its older token over the one a server that
// stopped waiting wrote meanwhile; it takes that later token instead.
TEST_F(TokenCacheTest, StalledHolderKeepsTheLaterTokenItFinds) {
  // Ten seconds are left, fewer than the 300 of the renewal margin, so the token is due though not
  // yet expired.
  WriteCache(TokenReply("tok-due", Now() + 10));
  FakeOpenApi slow_api;
  FakeReply late = Answer(TokenReply("tok-older", Now() + 7000));
  // Thirty times the waiter's 50ms, so the waiter has given up, renewed and written long before
  // this reply arrives.
  late.delay = 1500ms;
  slow_api.Reply("POST", kTokenPath, late);
  // Expires 200 seconds after the holder's token, which makes it the later of the two.
  const std::string later = TokenReply("tok-later", Now() + 7200);
  ReplyToken(later);

  auto holder = std::async(std::launch::async, [this, &slow_api] {
    auto s = Service();
    s.client.host = slow_api.BaseUrl();
    return s.Get();
  });
  const auto asked = std::chrono::steady_clock::now() + 5s;
  // The waiter may start only once the holder's request is under way; before that the waiter
  // itself could take the lock.
  while (slow_api.RequestsTo(kTokenPath).empty() && std::chrono::steady_clock::now() < asked) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(slow_api.RequestsTo(kTokenPath).size(), 1u) << "the holder never asked";
  auto waiter = Service();
  waiter.renewal_wait = 50ms;
  Token renewed = waiter.Get();
  ASSERT_TRUE(renewed) << renewed.error();
  EXPECT_EQ(renewed.access_token, "tok-later");

  // The holder's own reply arrives only now, and the file already holds the later token.
  Token r = holder.get();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.access_token, "tok-later");
  EXPECT_EQ(OpenCache(), later);
}

// Another server of the directory holds the renewal lock: this one waits and
// takes the token the other wrote, without asking for one.
TEST_F(TokenCacheTest, RenewalWaitsForTheLockHolderAndUsesItsFile) {
  WriteCache(TokenReply("tok-due", Now() + 10));
  // Set up so that a needless fetch would show, both as "tok-mine" and in the count of requests.
  ReplyToken(TokenReply("tok-mine", Now() + 7200));
  platform::LockAttempt other = platform::LockFile((dir_ / "access_token.json.lock").string(), 0ms);
  ASSERT_TRUE(other && other.value());

  auto waiting = std::async(std::launch::async, [this] {
    auto s = Service();
    return s.Get();
  });
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout) << "did not wait for the lock";
  const std::string renewed = TokenReply("tok-other", Now() + 7200);
  // The file must be written before the lock is let go, or the waiter could wake to the token that
  // is due and fetch one itself.
  WriteCache(renewed);
  other.value().reset();

  Token r = waiting.get();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.access_token, "tok-other");
  EXPECT_EQ(r.reply.body, renewed);
  EXPECT_EQ(TokenRequests(), 0u);
}

TEST_F(TokenCacheTest, LockHeldPastTheWaitRenewsAlone) {
  WriteCache(TokenReply("tok-due", Now() + 10));
  const std::string fresh = TokenReply("tok-mine", Now() + 7200);
  ReplyToken(fresh);
  // Held to the end of the test, so the renewal below must have gone ahead without this lock.
  platform::LockAttempt stuck = platform::LockFile((dir_ / "access_token.json.lock").string(), 0ms);
  ASSERT_TRUE(stuck && stuck.value());
  auto s = Service();
  s.renewal_wait = 50ms;
  Token r = s.Get();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.access_token, "tok-mine");
  EXPECT_EQ(TokenRequests(), 1u);
  EXPECT_EQ(OpenCache(), fresh);
}

// Servers that all waited out a stalled holder renew one at a time: the
// first renews, the others find its token, so the cache holds the one token
// issued, whatever order the replies came back in.
TEST_F(TokenCacheTest, WaitersOfAStalledHolderRenewOnce) {
  WriteCache(TokenReply("tok-due", Now() + 10));
  std::mutex issuing;
  int issued = 0;
  FakeReply reply = Answer("");
  // Fixed once, so the text of the first reply can be rebuilt exactly for the last check.
  const std::int64_t expire_in = Now() + 7200;
  reply.per_request = [&](FakeReply& next) {
    // Requests may be served on several threads at once, and the counter is shared between them.
    std::lock_guard<std::mutex> lock(issuing);
    next.body = TokenReply("tok-" + std::to_string(++issued), expire_in);
    // Replies grow faster with each request: the first takes 400ms, the fourth 100ms, from the
    // fifth on there is no delay. If all four waiters asked together, "tok-4" would come back
    // first and "tok-1" last.
    next.delay = std::chrono::milliseconds(100 * std::max(0, 5 - issued));
  };
  api_.Reply("POST", kTokenPath, reply);
  // Stays held to the end of the test, so each waiter has to run out its full second.
  platform::LockAttempt stalled =
      platform::LockFile((dir_ / "access_token.json.lock").string(), 0ms);
  ASSERT_TRUE(stalled && stalled.value());

  std::vector<std::future<Token>> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.push_back(std::async(std::launch::async, [this] {
      auto s = Service();
      // A single renewal takes about 400ms, so the others can wait it out and then find its token
      // in the file.
      s.renewal_wait = 1s;  // past the holder's, and well past one renewal
      return s.Get();
    }));
  }
  for (auto& waiter : waiters) {
    Token r = waiter.get();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.access_token, "tok-1");
  }
  EXPECT_EQ(TokenRequests(), 1u);
  EXPECT_EQ(OpenCache(), TokenReply("tok-1", expire_in));
}

// Whatever another process does to the file between two calls, the second
// call sees it, though the first one's result is kept in memory.
TEST_F(TokenCacheTest, FileChangedBetweenCallsIsSeen) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> change;
    const char* want_token;  // nullptr: an error
    // Counts all three Gets of a case; the two before the change must add nothing.
    std::size_t want_requests;
  };
  // As long as "tok-AAA" and with an expiry of equal length, so the sealed files match in size and
  // size cannot give the change away.
  const std::string same_size = TokenReply("tok-BBB", Now() + 3600);
  auto sealed = [](const std::string& plain) { return common::crypto::Seal(kKey, plain).value(); };
  const Case cases[] = {
      {"replaced by a rename",
       [&](const fs::path& f) {
         WriteBytes(f.string() + ".new", sealed(same_size));
         fs::rename(f.string() + ".new", f);
       },
       "tok-BBB", 0},
      {"rewritten in place, same size",
       [&](const fs::path& f) {
         // Opening for both reading and writing does not truncate, so the file keeps its inode and
         // its length, whereas the rename brings in a new inode.
         std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
         io << sealed(same_size);
       },
       "tok-BBB", 0},
      {"removed", [](const fs::path& f) { fs::remove(f); }, "tok-new", 1},
      {"replaced by garbage", [](const fs::path& f) { WriteBytes(f, std::string(40, 'g')); },
       nullptr, 0},
  };
  ReplyToken(TokenReply("tok-new", Now() + 7200));
  const std::string first = sealed(TokenReply("tok-AAA", Now() + 3600));
  // Right after a write, a change can keep the file's stamp (same tick, same
  // inode), so the bytes must decide; once the file is older than any tick,
  // the stamp alone must.
  for (const bool aged : {false, true}) {
    const std::string round = aged ? "aged " : "fresh ";
    for (const Case& c : cases) {
      // Each case has a folder of its own, all written before the sleep, so that one pause ages
      // the four files together.
      fs::create_directory(dir_ / (round + c.name));
      WriteBytes(dir_ / (round + c.name) / "access_token.json", first);
    }
    if (aged) std::this_thread::sleep_for(2500ms);
    for (const Case& c : cases) {
      const fs::path folder = dir_ / (round + c.name);
      api_.ClearRequests();
      // One object makes all three calls, since the result it keeps from the earlier ones is what
      // is under test.
      auto s = Service();
      s.source_dir = folder.string();
      ASSERT_EQ(s.Get().access_token, "tok-AAA") << round << c.name;
      // The second call can be answered from memory; the change comes only after that.
      ASSERT_EQ(s.Get().access_token, "tok-AAA") << round << c.name;
      c.change(folder / "access_token.json");
      Token r = s.Get();
      if (c.want_token == nullptr) {
        // Forty bytes are enough for a nonce and a tag, so the garbage fails in decryption, and as
        // an error it causes no fetch.
        EXPECT_FALSE(r) << round << c.name;
      } else {
        ASSERT_TRUE(r) << round << c.name << ": " << r.error();
        EXPECT_EQ(r.access_token, c.want_token) << round << c.name;
      }
      EXPECT_EQ(TokenRequests(), c.want_requests) << round << c.name;
    }
  }
}

TEST_F(TokenCacheTest, EmptySourceDirKeepsTheFileInTheCurrentDirectory) {
  ReplyToken(TokenReply("tok-new", Now() + 7200));
  // The lambda ends the scope of the changed working directory before the checks run.
  Token r = [&] {
    testsupport::WorkingDirScope inside(dir_.string());
    auto s = Service();
    s.source_dir = "";
    return s.Get();
  }();
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(fs::exists(CacheFile()));
}

}  // namespace
