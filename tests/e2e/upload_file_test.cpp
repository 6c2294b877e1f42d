// upload_file against the fake open API and a fake object store: what
// arrives, what is refused before any request, and how a storage's faults end.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/process_fixture.hpp"
#include "e2e/upload_fixture.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testsupport::FakeObjectStore;
using testsupport::StoreBehaviour;
using testsupport::UnderWine;

// Follows one upload through its three parties: the tool's answer, the request for a slot, and the
// PUT to the store. The reply for the slot has to be in place before Upload is called.
TEST_F(UploadFileTest, SmallFileArrivesByteForByteWithOnlyItsOwnHeaders) {
  std::string bytes;
  // The pattern repeats every 251 bytes, a length that does not divide block sizes such as 4096,
  // so a dropped or swapped block changes the hash. For example, i = 36 gives 252 % 251 = 1.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 251);
  testsupport::WriteBytes(InRoot("me.mp4"), bytes);
  const std::string reply = ReplySlot("k1");

  const ToolAnswer answer = Upload({{"path", "me.mp4"}});  // relative: the first folder

  ASSERT_FALSE(answer.is_error) << answer.text;
  const std::vector<std::string> texts = Texts(answer);
  // The count is asserted because both items are indexed below: the first is the open API's reply
  // verbatim, the second a summary.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], reply);
  EXPECT_NE(texts[1].find("70000 bytes"), std::string::npos) << texts[1];
  EXPECT_NE(texts[1].find(store_.BaseUrl() + "/bucket/k1"), std::string::npos) << texts[1];
  // A question mark would mean that the summary carries a URL's query, which is where a signed URL
  // differs from the plain address expected above.
  EXPECT_EQ(texts[1].find('?'), std::string::npos) << texts[1];

  const auto asked = api_.RequestsTo(kUploadUrlPath);
  ASSERT_EQ(asked.size(), 1u);
  // Neither name nor service was given: the name comes from the file and the service falls back to
  // customised_person.
  EXPECT_EQ(asked[0].query, "name=me.mp4&service=customised_person");
  EXPECT_EQ(asked[0].Header("access_token"), kToken);

  const auto uploads = store_.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  const testsupport::StoredUpload& put = uploads[0];
  EXPECT_EQ(put.method, "PUT");
  // The request target is the signed URL without its scheme and host, so cutting off the length of
  // the base URL leaves the path and query to compare.
  EXPECT_EQ(put.target, store_.SignedUrl("k1").substr(store_.BaseUrl().size()));
  EXPECT_TRUE(put.complete);
  EXPECT_EQ(put.sha256, testsupport::Sha256OfFile(InRoot("me.mp4")));
  EXPECT_EQ(put.Header("Content-Length"), "70000");
  EXPECT_EQ(put.Header("Content-Type"), "video/mp4");
  std::vector<std::string> names;
  for (const auto& [name, value] : put.headers) names.push_back(name);
  // Sorted so that the order on the wire does not matter. Comparing the whole list also catches
  // extras: an access_token meant for the open API or a Transfer-Encoding header would fail here.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Content-Length", "Content-Type", "Host", "User-Agent"}));
  EXPECT_EQ(server_->Stderr().find(FakeObjectStore::kSignature), std::string::npos);
}

TEST_F(UploadFileTest, NameAndServiceGoToCreateUploadUrlAsGiven) {
  testsupport::WriteBytes(InRoot("a.mov"), "abc");
  ReplySlot("k2", "");
  const ToolAnswer answer =
      Upload({{"path", InRoot("a.mov")}, {"name", "素材 1.mov"}, {"service", "customised_person"}});
  ASSERT_FALSE(answer.is_error) << answer.text;
  const auto asked = api_.RequestsTo(kUploadUrlPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].query, "name=%E7%B4%A0%E6%9D%90%201.mov&service=customised_person");
  // An empty mime_type sends no Content-Type of ours.
  ASSERT_EQ(store_.Uploads().size(), 1u);
  // The other headers are not compared here; the row above already proves that an upload took
  // place, so the index is valid.
  EXPECT_FALSE(store_.Uploads()[0].HasHeader("Content-Type"));
}

// A link whose target lies inside an upload folder is that file, wherever
// the link itself is: the resolved path decides.
TEST_F(UploadFileTest, LinkFromOutsideToAFileInsideIsThatFile) {
  testsupport::WriteBytes(InRoot("inside.mp4"), "inside");
  // The upload folder is the subfolder up of files_.path(), so this link sits beside it, not in
  // it.
  const std::string link = files_.path() + "/link-in.mp4";
  fs::create_symlink(InRoot("inside.mp4"), link);
  ReplySlot("k3");
  const ToolAnswer answer = Upload({{"path", link}});
  ASSERT_FALSE(answer.is_error) << answer.text;
  // The name sent is that of the target, inside.mp4, not that of the link, link-in.mp4.
  EXPECT_EQ(api_.RequestsTo(kUploadUrlPath)[0].query, "name=inside.mp4&service=customised_person");
  ASSERT_EQ(store_.Uploads().size(), 1u);
  EXPECT_EQ(store_.Uploads()[0].bytes, 6u);
}

// Lowers the size cap to 100 bytes so that a tiny file can exceed it. The base's ExtraEnv calls
// MaxBytes virtually and passes it on as UPLOAD_MAX_BYTES; a call from the base's constructor
// would still get the base value.
class SmallCapUploadTest : public UploadFileTest {
  std::string MaxBytes() const override { return "100"; }
};

// Each case is refused with its rule named, and nothing at all is asked of
// the open API (not even a token: the cache is empty) or of the store.
TEST_F(SmallCapUploadTest, RefusedPathsMakeNoRequestAtAll) {
  const std::string outside = files_.path() + "/outside.mp4";
  testsupport::WriteBytes(outside, "secret");
  // One byte over the cap of 100, so the boundary itself is tested.
  testsupport::WriteBytes(InRoot("big.mp4"), std::string(101, 'x'));
  testsupport::WriteBytes(InRoot("ok.mp4"), "fine");
  fs::create_directories(InRoot("folder"));
  // This sibling's path begins with the whole text of the root's path. A plain prefix comparison
  // would admit it; the comparison has to respect folder boundaries.
  fs::create_directories(root_ + "-evil");
  testsupport::WriteBytes(root_ + "-evil/sibling.mp4", "evil");
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here, so
  // a server that opened it that way would hang instead of refusing.
  ASSERT_EQ(::mkfifo(InRoot("pipe").c_str(), 0600), 0);
  // The reverse of the link test above: the link is inside the folder but its target is outside,
  // so it must be refused.
  fs::create_symlink(outside, InRoot("link-out.mp4"));

  struct Case {
    std::string path;
    std::string rule;  // a piece of the refusal's text
  };
  // Relative paths start at the upload folder, so ../outside.mp4 names the file next to it. In
  // folder/../../outside.mp4 the first .. returns to the root and the second leaves it.
  const std::vector<Case> cases = {
      {outside, "not inside an upload folder"},
      {"../outside.mp4", "not inside an upload folder"},
      {InRoot("folder/../../outside.mp4"), "not inside an upload folder"},
      {InRoot("link-out.mp4"), "not inside an upload folder"},
      {root_ + "-evil/sibling.mp4", "not inside an upload folder"},
      {InRoot("folder"), "is a directory"},
      {root_, "is a directory"},
      // Windows names what it finds as a pipe or a device, before looking
      // where it is.
      {InRoot("pipe"), UnderWine() ? "is a pipe" : "is a FIFO"},
      {"/dev/null", UnderWine() ? "is a device" : "not inside an upload folder"},
      {InRoot("big.mp4"), "upload.max_bytes"},
      {InRoot("missing.mp4"), "does not exist"},
      // Whether a file exists elsewhere is not told.
      {files_.path() + "/missing.mp4", "not inside an upload folder"},
      {"/no/such/folder/x.mp4", "not inside an upload folder"},
      {"", "no path given"},
      {"~nobody/x.mp4", "another user's home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ToolAnswer answer = Upload({{"path", c.path}});
    EXPECT_TRUE(answer.is_error);
    EXPECT_NE(answer.text.find(c.rule), std::string::npos) << answer.text;
  }
  // A missing path argument is a different case from the empty string in the table, so it gets its
  // own call.
  const ToolAnswer no_path = Upload(nlohmann::json::object());
  EXPECT_TRUE(no_path.is_error);
  EXPECT_NE(no_path.text.find("path"), std::string::npos) << no_path.text;
  // Checked once after all the refusals and before the successful upload below, which does make
  // requests.
  EXPECT_TRUE(api_.Requests().empty());
  EXPECT_TRUE(store_.Uploads().empty());

  // The same folder admits its own file, `..` that stays inside included.
  ReplySlot("ok");
  const ToolAnswer fine = Upload({{"path", InRoot("folder/../ok.mp4")}});
  EXPECT_FALSE(fine.is_error) << fine.text;
}

// One way for the store to fail, with the text the caller must still be told about it; name only
// labels the trace.
struct StorageFault {
  const char* name;
  StoreBehaviour behaviour;
  std::vector<std::string> told;  // pieces the error text holds
};

TEST_F(UploadFileTest, StorageFaultsEndInAnErrorThatNeverShowsTheSignature) {
  // 3 MiB is three times the 1 MiB after which the store closes in the mid-body case, so the
  // connection breaks with data still to send.
  testsupport::WriteBytes(InRoot("clip.mp4"), std::string(3 << 20, 'v'));
  const std::string signature = FakeObjectStore::kSignature;
  // The 403 body quotes the signature back, so the error has to keep the store's code,
  // SignatureDoesNotMatch, yet leave the signature out. The redirect's target is likewise shown
  // without its query.
  const std::vector<StorageFault> faults = {
      {"refuses",
       StoreBehaviour::Refuse(403, "<Error><Code>SignatureDoesNotMatch</Code><SignatureProvided>" +
                                       signature + "</SignatureProvided></Error>"),
       {"HTTP 403", "SignatureDoesNotMatch"}},
      {"redirects",
       StoreBehaviour::Redirect(store_.SignedUrl("elsewhere")),
       {"HTTP 307", "not followed", store_.BaseUrl() + "/bucket/elsewhere"}},
      {"closes mid-body", StoreBehaviour::CloseMidBody(1 << 20), {"PUT "}},
      {"answers 500 after the body", StoreBehaviour::Accept(500, "busy"), {"HTTP 500", "busy"}},
  };
  // The store's list of uploads grows over the whole loop, so the expected count does too: 1 after
  // the first fault, 4 after the last. A retry or a followed redirect would push it too high.
  std::size_t requests = 0;
  for (const StorageFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    store_.Behave(fault.behaviour);
    ReplySlot("clip");
    const ToolAnswer answer = Upload({{"path", "clip.mp4"}});
    EXPECT_TRUE(answer.is_error);
    for (const std::string& piece : fault.told) {
      EXPECT_NE(answer.text.find(piece), std::string::npos) << answer.text;
    }
    EXPECT_EQ(answer.text.find(signature), std::string::npos) << answer.text;
    EXPECT_EQ(answer.text.find('?'), std::string::npos) << answer.text;
    EXPECT_EQ(store_.Uploads().size(), ++requests) << "one request, no redirect followed";
  }
  // Read once after the loop, so it covers the log of all four faults.
  EXPECT_EQ(server_->Stderr().find(signature), std::string::npos);
}

// Memory must not follow the file's size: a 1 GiB sparse file is streamed
// from its descriptor.
TEST_F(UploadFileTest, GibibyteFileStreamsWithFlatMemory) {
  const std::string path = InRoot("big.bin");
  {
    std::ofstream out(path, std::ios::binary);
    out << "head";
  }
  // Growing the file leaves a gap that reads as zeros, so 1073741824 bytes need hardly any disk
  // space where sparse files are supported.
  fs::resize_file(path, std::uint64_t{1} << 30);
  {
    // Opened for both reading and writing because that keeps the contents; opening for output
    // alone would truncate the file to nothing.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    // Four bytes before the end, so the word tail fills exactly the last four and the size stays 1
    // GiB. The markers at both ends make a cut or shifted transfer visible in the hash.
    out.seekp((std::int64_t{1} << 30) - 4);
    out << "tail";
  }
  ReplySlot("big");
  // The server's memory once it is warm: one upload of a small file first.
  testsupport::WriteBytes(InRoot("warm.bin"), std::string(1 << 20, 'w'));
  // This upload becomes the store's first entry, which is why the large one is read from index 1
  // below. Both use the slot set up once above.
  ASSERT_FALSE(Upload({{"path", "warm.bin"}}).is_error);
  // Peak memory never falls, so the start-up and first-upload costs must already be in this figure
  // for the later difference to show the large file alone.
  const std::optional<long> before_kib = server_->PeakMemoryKiB();

  const auto started = std::chrono::steady_clock::now();
  // SlowUpload returns a null value if no line arrives within 300 seconds, which then fails the
  // check for result below.
  const nlohmann::json answer = SlowUpload({{"path", "big.bin"}}, std::chrono::seconds(300));
  const auto took = std::chrono::steady_clock::now() - started;

  ASSERT_TRUE(answer.contains("result")) << answer.dump() << "\n" << server_->Stderr();
  ASSERT_FALSE(answer["result"].value("isError", false)) << answer.dump();
  const std::optional<long> after_kib = server_->PeakMemoryKiB();
  const auto uploads = store_.Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_TRUE(uploads[1].complete);
  EXPECT_EQ(uploads[1].bytes, std::uint64_t{1} << 30);
  EXPECT_EQ(uploads[1].sha256, testsupport::Sha256OfFile(path));
  // Skipped when either figure is unavailable. The limit of 8 * 1024 KiB is 8 MiB, under one
  // percent of the file, whereas holding the whole file would add 1048576 KiB.
  if (before_kib && after_kib) {
    EXPECT_LT(*after_kib - *before_kib, 8 * 1024) << "peak before " << *before_kib << " KiB";
    std::cerr << "peak RSS before the 1 GiB upload " << *before_kib << " KiB, after " << *after_kib
              << " KiB; " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms\n";
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// upload_file is listed only with the added tools on and a folder to read
// from; otherwise the list is today's.
TEST(UploadFileListing, ListedOnlyWithExtrasOnAndAnUploadFolder) {
  TempDir dir;
  const std::string folder = dir.path();
  struct Case {
    std::map<std::string, std::string> env;
    bool listed;
  } cases[] = {
      {{}, false},
      {{{"TOOLS_EXTRAS", "on"}}, false},
      {{{"UPLOAD_ROOTS", folder}}, false},
      {{{"TOOLS_EXTRAS", "on"}, {"UPLOAD_ROOTS", folder}}, true},
  };
  // The environment is handed over at start, so each combination gets a server of its own. Either
  // setting alone is not enough to list the tool.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.env));
    auto server = Spawn(ORVANE_MCP_BINARY, dir, c.env);
    // The banner is the first line the server writes; it is taken off here so that the next line
    // read is the reply to tools/list.
    ASSERT_EQ(server->ReadLine(), kBanner);
    const auto line = server->Call(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    ASSERT_TRUE(line);
    // Held by value: the parsed document is a temporary, and a reference into it would dangle
    // after this statement.
    const nlohmann::json tools = nlohmann::json::parse(*line)["result"]["tools"];
    const auto upload = std::find_if(
        tools.begin(), tools.end(), [](const auto& tool) { return tool["name"] == "upload_file"; });
    EXPECT_EQ(upload != tools.end(), c.listed);
    // Guards the dereference, since in three of the four cases the search ends at tools.end().
    if (upload != tools.end()) {
      EXPECT_EQ((*upload)["inputSchema"]["required"], nlohmann::json::array({"path"}));
      EXPECT_EQ((*upload)["inputSchema"]["properties"]["service"]["default"], "customised_person");
    }
  }
}

}  // namespace
}  // namespace e2e
