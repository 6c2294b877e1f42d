#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_open_api.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace e2e {

// A tool result as the client receives it, or the JSON-RPC error instead.
struct ToolAnswer {
  nlohmann::json line;  // the whole answer
  bool is_error = false;
  std::string text;

  [[nodiscard]] bool IsRpcError() const { return line.contains("error"); }
};

// A tool and the endpoint it must reach.
struct Endpoint {
  std::string tool;
  std::string method;  // "GET" or "POST"
  std::string path;
};

// A call and what the endpoint must receive: for a GET the query string, for a
// POST the body, byte for byte.
struct SentCase {
  Endpoint endpoint;
  std::optional<std::string> arguments;  // raw JSON; nullopt: no "arguments"
  std::string sent;
};

// A reply's "data" (raw JSON; nullopt: no "data" member) and whether the
// tool's record accepts it although "code" is 0.
struct FitCase {
  Endpoint endpoint;
  std::optional<std::string> data;
  bool fits;
};

// One server process against one fake open API that hands out a valid token,
// so every call reaches its handler. The first call fetches the token; later
// ones read it from the cache file.
class ToolsE2ETest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "e2e-access-token";
  static constexpr const char* kSecret = "secret-e2e";
  static constexpr const char* kCacheKey = "0123456789abcdef01234567";

  void SetUp() override {
    api_.ReplyToken(kToken, static_cast<long long>(std::time(nullptr)) + 7200);
    source_dir_ = temp_.path();
    ASSERT_FALSE(source_dir_.empty());
    StartServer();
  }

  // A new server process in place of the running one, which is let end first,
  // on the same fake and source directory (so it finds the token in the cache file).
  void StartServer() {
    if (server_) {
      server_->CloseStdin();
      server_->Wait();
    }
    server_.reset();
    std::map<std::string, std::string> env = {
        {"OPENAPI_HOST", api_.BaseUrl()}, {"APP_ID", "app-e2e"},          {"APP_SECRET", kSecret},
        {"SOURCE_DIR", source_dir_},      {"TOKEN_CACHE_KEY", kCacheKey},
    };
    env.merge(ExtraEnv());
    server_ = std::make_unique<testsupport::ServerProcess>(
        testsupport::ServerProcess::Options{ORVANE_MCP_BINARY, std::move(env), source_dir_});
    ASSERT_EQ(server_->ReadLine(), "start orvane mcp server !");
  }

  // Variables a suite adds to the server's environment.
  virtual std::map<std::string, std::string> ExtraEnv() const { return {}; }

  void TearDown() override { server_.reset(); }

  // `arguments` is raw JSON text so that a case can send exactly the bytes it
  // means; nullopt leaves the "arguments" member out.
  ToolAnswer CallTool(const std::string& name, const std::optional<std::string>& arguments) {
    std::string params = R"({"name":)" + nlohmann::json(name).dump();
    if (arguments) params += R"(,"arguments":)" + *arguments;
    params += "}";
    const std::string request = R"({"jsonrpc":"2.0","id":)" + std::to_string(++next_id_) +
                                R"(,"method":"tools/call","params":)" + params + "}";
    ToolAnswer answer;
    const std::optional<std::string> line = server_->Call(request);
    if (!line) {
      ADD_FAILURE() << "no answer to " << request << "\nstderr: " << server_->Stderr();
      return answer;
    }
    answer.line = nlohmann::json::parse(*line, nullptr, false);
    if (answer.IsRpcError() || !answer.line.contains("result")) return answer;
    const nlohmann::json& result = answer.line["result"];
    answer.is_error = result.value("isError", false);
    if (result.contains("content") && !result["content"].empty()) {
      answer.text = result["content"][0].value("text", "");
    }
    return answer;
  }

  // Answers `method path` with `body` (status 200), forgets earlier requests,
  // calls the tool and returns its answer together with the one request that
  // reached the endpoint.
  struct Exchange {
    ToolAnswer answer;
    std::optional<testsupport::RecordedRequest> request;
  };
  Exchange CallWithReply(const std::string& tool, const std::optional<std::string>& arguments,
                         const std::string& method, const std::string& path,
                         const std::string& body) {
    api_.Reply(method, path, Ok(body));
    api_.ClearRequests();
    Exchange exchange{CallTool(tool, arguments), std::nullopt};
    const std::vector<testsupport::RecordedRequest> requests = api_.RequestsTo(path);
    EXPECT_EQ(requests.size(), 1u) << tool << " " << path;
    if (!requests.empty()) exchange.request = requests.front();
    return exchange;
  }

  void ExpectSentUnchanged(const SentCase& c) {
    SCOPED_TRACE(c.endpoint.tool + " " + c.arguments.value_or("(no arguments)"));
    // Members the records do not know, and spacing, must survive untouched.
    const std::string reply = R"({"code":0, "msg":"ok","trace_id":"t-1","extra":{"n":[1,2.50]}})";
    const Exchange exchange =
        CallWithReply(c.endpoint.tool, c.arguments, c.endpoint.method, c.endpoint.path, reply);
    EXPECT_FALSE(exchange.answer.is_error) << exchange.answer.text;
    EXPECT_EQ(exchange.answer.text, reply);
    if (!exchange.request) return;
    const testsupport::RecordedRequest& request = *exchange.request;
    EXPECT_EQ(request.method, c.endpoint.method);
    EXPECT_EQ(request.Header("access_token"), kToken);
    if (c.endpoint.method == "GET") {
      EXPECT_EQ(request.target, c.endpoint.path + "?" + c.sent);
      EXPECT_EQ(request.body, "");
      EXPECT_FALSE(request.HasHeader("Content-Type"));
    } else {
      EXPECT_EQ(request.target, c.endpoint.path);
      EXPECT_EQ(request.body, c.sent);
      EXPECT_EQ(request.Header("Content-Type"), "application/json");
    }
  }

  void ExpectFit(const FitCase& c) {
    SCOPED_TRACE(c.endpoint.tool + " data " + c.data.value_or("(absent)"));
    std::string reply = R"({"code":0,"msg":"ok")";
    if (c.data) reply += R"(,"data":)" + *c.data;
    reply += "}";
    const Exchange exchange = CallWithReply(c.endpoint.tool, std::string("{}"), c.endpoint.method,
                                            c.endpoint.path, reply);
    if (c.fits) {
      EXPECT_FALSE(exchange.answer.is_error) << exchange.answer.text;
      EXPECT_EQ(exchange.answer.text, reply);
    } else {
      EXPECT_TRUE(exchange.answer.is_error);
      EXPECT_FALSE(exchange.answer.text.empty());
      EXPECT_NE(exchange.answer.text, reply);
    }
  }

  // A 200 reply carrying `body` as it stands.
  static testsupport::FakeReply Ok(const std::string& body) { return testsupport::Answer(body); }

  testsupport::FakeOpenApi api_;
  testsupport::TempDir temp_;
  std::string source_dir_;
  std::unique_ptr<testsupport::ServerProcess> server_;
  int next_id_ = 0;
};

}  // namespace e2e
