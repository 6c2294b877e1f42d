// upload_file over TLS: the storage address must be https once the open API
// is, and the storage's certificate is checked as the open API's is, with
// openapi.ca_file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/process_fixture.hpp"
#include "support/fake_open_api.hpp"
#include "support/temp_dir.hpp"

namespace e2e {
namespace {

using nlohmann::json;
using testsupport::Answer;
using testsupport::FakeOpenApi;

// Part of each signed URL's query, so searching the answer text and stderr for this one string
// shows whether the URL was given away.
constexpr const char* kSignature = "tls-s1gnature-never-shown";

// The two fakes have separate CA files, so a test decides which of them the server trusts by the
// PEMs it passes to Upload.
class UploadTls : public ::testing::Test {
 protected:
  UploadTls() : api_(FakeOpenApi::Scheme::kHttps), store_(FakeOpenApi::Scheme::kHttps) {
    root_ = dir_.path() + "/up";
    std::filesystem::create_directories(root_);
    testsupport::WriteBytes(root_ + "/clip.mp4", "tls bytes");
    // Registered by path alone; the signature arrives in the query, and RequestsTo("/bucket/clip")
    // still finds the request.
    store_.Reply("PUT", "/bucket/clip", Answer(""));
  }

  // The server trusting the CAs in `ca_pems`; the open API hands out `sign_url`.
  json Upload(const std::string& ca_pems, const std::string& sign_url) {
    const std::string ca_file = dir_.Write("cas.pem", ca_pems);
    const json reply = {
        {"code", 0}, {"msg", "ok"}, {"data", {{"sign_url", sign_url}, {"mime_type", "video/mp4"}}}};
    // Set per call, since the tests differ in the storage address the open API hands out. It must
    // be in place before the server asks.
    api_.Reply("GET", "/open/v1/common/create_upload_url", Answer(reply.dump()));
    std::map<std::string, std::string> env = ValidTokenEnv(dir_);
    // merge adds only keys that are missing, so a value that ValidTokenEnv had already set under
    // one of these names would stay.
    env.merge(std::map<std::string, std::string>{{"OPENAPI_HOST", api_.BaseUrl()},
                                                 {"OPENAPI_CA_FILE", ca_file},
                                                 {"TOOLS_EXTRAS", "on"},
                                                 {"UPLOAD_ROOTS", root_}});
    auto server = Spawn(ORVANE_MCP_BINARY, dir_, env);
    // Reads the banner off first, so that the next line is the answer to the call.
    EXPECT_EQ(server->ReadLine(), kBanner);
    const auto line = server->Call(
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"upload_file",)"
        R"("arguments":{"path":"clip.mp4"}}})");
    // The end of input lets the server exit, so Wait returns and stderr is complete before it is
    // searched.
    server->CloseStdin();
    EXPECT_EQ(server->Wait(), 0);
    EXPECT_EQ(server->Stderr().find(kSignature), std::string::npos);
    // No answer becomes an empty object and broken JSON a discarded value, without an exception.
    return json::parse(line.value_or("{}"), nullptr, false);
  }

  std::string SignedUrl(const FakeOpenApi& store) const {
    return store.BaseUrl() + "/bucket/clip?Signature=" + kSignature;
  }

  static std::string Text(const json& answer) {
    return answer["result"]["content"][0]["text"].get<std::string>();
  }

  TempDir dir_;
  std::string root_;
  FakeOpenApi api_;
  FakeOpenApi store_;
};

TEST_F(UploadTls, HttpsStorageCheckedWithTheConfiguredCas) {
  // OPENAPI_CA_FILE names one file, so the two CAs are joined into it.
  const std::string both =
      testsupport::ReadBytes(api_.CaFile()) + testsupport::ReadBytes(store_.CaFile());
  const json answer = Upload(both, SignedUrl(store_));
  ASSERT_TRUE(answer.contains("result")) << answer;
  ASSERT_FALSE(answer["result"].value("isError", false)) << answer;
  ASSERT_EQ(answer["result"]["content"].size(), 2u) << answer;
  ASSERT_EQ(store_.RequestsTo("/bucket/clip").size(), 1u);
  const auto put = store_.RequestsTo("/bucket/clip")[0];
  EXPECT_EQ(put.method, "PUT");
  EXPECT_EQ(put.body, "tls bytes");
  // The access token is meant for the open API; the storage gets its permission from the signature
  // in the URL.
  EXPECT_FALSE(put.HasHeader("access_token"));
}

TEST_F(UploadTls, AStorageCertificateNoConfiguredCaSignedIsRefused) {
  // With the open API's CA alone, the request for the upload address still works, and the failure
  // comes from the storage connection.
  const json answer = Upload(testsupport::ReadBytes(api_.CaFile()), SignedUrl(store_));
  EXPECT_TRUE(answer["result"].value("isError", false)) << answer;
  EXPECT_NE(Text(answer).find("certificate"), std::string::npos) << answer;
  EXPECT_EQ(Text(answer).find(kSignature), std::string::npos) << answer;
  // The certificate is checked before any HTTP request is sent, so the file's bytes never left.
  EXPECT_TRUE(store_.RequestsTo("/bucket/clip").empty());
}

TEST_F(UploadTls, PlainHttpStorageIsRefusedWhileTheOpenApiIsHttps) {
  FakeOpenApi plain;
  const json answer = Upload(testsupport::ReadBytes(api_.CaFile()), SignedUrl(plain));
  EXPECT_TRUE(answer["result"].value("isError", false)) << answer;
  EXPECT_NE(Text(answer).find("not https"), std::string::npos) << answer;
  EXPECT_EQ(Text(answer).find(kSignature), std::string::npos) << answer;
  // Looks at requests to any path, so not even a probe may reach the plain storage.
  EXPECT_TRUE(plain.Requests().empty());
}

}  // namespace
}  // namespace e2e
